// The tree search and a virtual folder's grep stage over a generated note
// tree, each beside GNU grep -rlE on the same tree with the same pattern.
// Both sides must find the same notes; the medians and their ratio are
// printed (ratio = ours / grep, below 1.0 means faster than grep).
//
//   search_bench ROOT [--runs N] [--miss PATTERN] [--hit PATTERN] [--locale L]
//
// ROOT is a host path (bench/make_tree.py writes one). grep runs with
// LC_ALL=C unless --locale says otherwise.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "search/SearchEngine.h"
#include "search/TreeWalk.h"
#include "settings/Property.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs(const rusage& r) {
  return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
         (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double SelfCpuMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return CpuMs(r);
}

// CPU time (user + system) of the last grep run, from wait4.
double g_lastGrepCpuMs = 0;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// grep -rlE PATTERN ROOT; the listed files relative to ROOT.
std::set<std::string> RunGrep(const std::string& pattern, const std::string& root,
                              const std::string& locale) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.push_back("LC_ALL=" + locale);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string a0 = "grep", a1 = "-rlE", a2 = pattern, a3 = root;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, envp.data()) != 0) {
    std::perror("grep");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  g_lastGrepCpuMs = CpuMs(usage);
  std::set<std::string> files;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (line.compare(0, root.size() + 1, root + "/") == 0) line.erase(0, root.size() + 1);
    files.insert(line);
    start = end + 1;
  }
  return files;
}

// Runs `ours` and `grep` alternately `runs` times after one warm-up each;
// prints the medians and the ratio. False when the two disagree.
bool Compare(const char* title, int runs, const std::function<std::set<std::string>()>& ours,
             const std::function<std::set<std::string>()>& grep, bool profileOnly) {
  if (profileOnly) {
    std::vector<double> ms;
    std::size_t found = 0;
    for (int i = 0; i < runs; ++i) {
      Clock::time_point t0 = Clock::now();
      found = ours().size();
      ms.push_back(Milliseconds(Clock::now() - t0));
    }
    std::printf("%-34s matches %5zu  ours %8.1f ms\n", title, found, Median(ms));
    return true;
  }
  std::set<std::string> oursFound = ours(), grepFound = grep();
  if (oursFound != grepFound) {
    std::printf("%s: MISMATCH: ours %zu notes, grep %zu files\n", title, oursFound.size(),
                grepFound.size());
    return false;
  }
  std::vector<double> oursMs, grepMs, oursCpu, grepCpu;
  for (int i = 0; i < runs; ++i) {
    const double c0 = SelfCpuMs();
    Clock::time_point t0 = Clock::now();
    (void)ours();
    Clock::time_point t1 = Clock::now();
    const double c1 = SelfCpuMs();
    (void)grep();
    Clock::time_point t2 = Clock::now();
    oursMs.push_back(Milliseconds(t1 - t0));
    grepMs.push_back(Milliseconds(t2 - t1));
    oursCpu.push_back(c1 - c0);
    grepCpu.push_back(g_lastGrepCpuMs);
  }
  const double o = Median(oursMs), g = Median(grepMs);
  const double oc = Median(oursCpu), gc = Median(grepCpu);
  // Wall time is what a user waits; CPU time (user + system) is steadier on
  // a busy machine, where wall time also counts waiting for a core.
  std::printf("%s (%zu matching notes)\n", title, oursFound.size());
  std::printf("  wall  ours %8.1f ms  grep %8.1f ms  ratio %.2f\n", o, g, o / g);
  std::printf("  cpu   ours %8.1f ms  grep %8.1f ms  ratio %.2f\n", oc, gc, oc / gc);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s ROOT [--runs N] [--miss PATTERN] [--hit PATTERN] [--locale L]\n",
                 argv[0]);
    return 2;
  }
  std::string hostRoot = std::filesystem::canonical(argv[1]).string();
  int runs = 11;
  std::string miss = "xyzzy[0-9]+plugh", hit = "zeppelin|dirigible", locale = "C";
  std::string only;  // "walk" or "stage": run just that side of ours, for profiling
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--runs") runs = std::atoi(argv[i + 1]);
    if (flag == "--miss") miss = argv[i + 1];
    if (flag == "--hit") hit = argv[i + 1];
    if (flag == "--locale") locale = argv[i + 1];
    if (flag == "--only") only = argv[i + 1];
  }
  const std::u16string root = FromHostPath(hostRoot);
  Property::Instance().topDir = root;
  std::printf("tree %s, %d runs per side, grep with LC_ALL=%s, page %u\n", hostRoot.c_str(), runs,
              locale.c_str(), GetACP());

  bool ok = true;
  // The tree search with a pattern found nowhere: every note is read.
  if (only.empty() || only == "walk") {
    SearchEngine engine;
    engine.Init(false, false, nullptr);
    std::string error;
    if (!engine.Prepare(FromUtf8(miss), true, error)) {
      std::fprintf(stderr, "pattern: %s\n", error.c_str());
      return 1;
    }
    unsigned long searched = 0;
    auto ours = [&] {
      TreeWalkRequest request;
      request.engine = &engine;
      request.rootFolder = root;
      request.startPath = root + u"\\";
      TreeWalkOutcome outcome = WalkTree(request);
      searched = outcome.notesSearched;
      std::set<std::string> found;
      if (outcome.result == WalkResult::kFound) found.insert(ToUtf8(outcome.reachedPath));
      if (outcome.result == WalkResult::kError) found.insert("(error)");
      return found;
    };
    ok &= Compare(("tree walk /" + miss + "/").c_str(), runs, ours,
                  [&] { return RunGrep(miss, hostRoot, locale); }, !only.empty());
    std::printf("  (%lu notes searched per walk)\n", searched);
  }
  // A virtual folder: source over the whole tree, grep stage, collector.
  if (only.empty() || only == "stage") {
    auto* source = new VFFolderSource;
    source->Init(u"", false);
    VFChainPtr chain(source);
    auto* grep = new VFPatternFilter;
    if (!grep->Init(FromUtf8(hit), true, false, false, false, nullptr)) return 1;
    source->SetNext(grep);
    auto* collector = new VFCollector;
    collector->Init();
    grep->SetNext(collector);
    auto ours = [&] {
      std::set<std::string> found;
      if (!source->Reset() || !source->Run() || !source->Finish()) {
        found.insert("(failed)");
        return found;
      }
      for (std::size_t i = 0; i < collector->KeptCount(); ++i) {
        std::string path = ToUtf8(collector->KeptPath(i));
        if (!path.empty() && path[0] == '\\') path.erase(0, 1);
        std::replace(path.begin(), path.end(), '\\', '/');
        found.insert(path);
      }
      collector->Clear();
      return found;
    };
    ok &= Compare(("grep stage /" + hit + "/").c_str(), runs, ours,
                  [&] { return RunGrep(hit, hostRoot, locale); }, !only.empty());
  }
  return ok ? 0 : 1;
}
