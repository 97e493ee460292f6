// The live filter over a generated note tree: the text is typed one key at
// a time as the field sees it. For each key the run of the text so far is
// timed to its matches (what the user waits for once typing pauses), and
// the run before it is overtaken as a fast typist overtakes it: cancelled
// while under way, timed from Cancel until its thread has ended. Built with
// the GUI, the tree's update with the matches is timed too (offscreen).
//
//   livefilter_bench ROOT [--runs N] [--text TEXT]
//
// ROOT is a host path (bench/make_tree.py writes one, 20,000 notes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Win32.h"
#include "settings/Property.h"
#include "vfolder/LiveFilterRun.h"

#ifdef NERLO_BENCH_UI
#include <QApplication>

#include "store/MemoNote.h"
#include "views/MemoSelectView.h"
#include "views/TreeViewLiveFilterFolder.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<VFNoteItemPtr> RunOnce(const std::u16string& text, bool& ok) {
  LiveFilterRun run;
  ok = run.Init(text, false, nullptr) && run.Run();
  return run.TakeItems();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [--runs N] [--text TEXT]\n", argv[0]);
    return 2;
  }
  const std::string hostRoot = std::filesystem::absolute(argv[1]).lexically_normal().string();
  int runs = 5;
  std::string text = "budget zeppelin";
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--text") == 0) text = argv[i + 1];
  }
  Property::Instance().topDir = FromHostPath(hostRoot);
#ifdef NERLO_BENCH_UI
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(qtArgc, qtArgv);
  MemoSelectView tree;
  tree.resize(300, 600);
  if (!tree.Init(nullptr)) {
    std::fprintf(stderr, "the tree could not be made\n");
    return 1;
  }
  tree.show();
#endif
  std::printf("tree %s, %d runs per key, typing \"%s\"\n", hostRoot.c_str(), runs, text.c_str());
  std::printf("%-18s %8s %12s %12s %12s\n", "text so far", "matches", "answer ms", "cancel ms",
              "tree ms");
  std::vector<double> answers, cancels, trees;
  for (std::size_t len = 1; len <= text.size(); ++len) {
    const std::u16string typed = FromHostPath(text.substr(0, len));
    if (LiveFilterRun::Words(typed).empty()) continue;
    std::vector<double> answer, cancel, treeMs;
    std::size_t matches = 0;
    for (int r = 0; r < runs; ++r) {
      bool ok = false;
      const Clock::time_point t0 = Clock::now();
      std::vector<VFNoteItemPtr> items = RunOnce(typed, ok);
      answer.push_back(Ms(Clock::now() - t0));
      if (!ok) {
        std::fprintf(stderr, "run failed for \"%s\" (%u)\n", text.substr(0, len).c_str(),
                     static_cast<unsigned>(GetLastError()));
        return 1;
      }
      matches = items.size();
#ifdef NERLO_BENCH_UI
      std::vector<LiveFilterEntry> entries;
      for (VFNoteItemPtr& item : items) {
        LiveFilterEntry entry;
        if (!item->note->GetURI(entry.uri)) continue;
        entry.title = item->title;
        entry.image = item->note->GetMemoIcon();
        entries.push_back(std::move(entry));
      }
      const Clock::time_point u0 = Clock::now();
      tree.ShowFilterView(typed, std::move(entries));
      QApplication::processEvents();
      treeMs.push_back(Ms(Clock::now() - u0));
#endif
      // Overtaken: the next key comes while this text's run is under way.
      LiveFilterRun overtaken;
      if (!overtaken.Init(typed, false, nullptr)) return 1;
      std::thread worker([&overtaken] { (void)overtaken.Run(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const Clock::time_point c0 = Clock::now();
      overtaken.Cancel();
      worker.join();
      cancel.push_back(Ms(Clock::now() - c0));
    }
    const double a = Median(answer), c = Median(cancel), u = Median(treeMs);
    answers.push_back(a);
    cancels.push_back(c);
    if (!treeMs.empty()) trees.push_back(u);
    std::printf("%-18s %8zu %12.1f %12.2f %12.1f\n", ("\"" + text.substr(0, len) + "\"").c_str(),
                matches, a, c, u);
  }
  std::printf("per key: answer median %.1f ms, max %.1f ms; cancel median %.2f ms, max %.2f ms",
              Median(answers), *std::max_element(answers.begin(), answers.end()), Median(cancels),
              *std::max_element(cancels.begin(), cancels.end()));
  if (!trees.empty())
    std::printf("; tree update median %.1f ms, max %.1f ms", Median(trees),
                *std::max_element(trees.begin(), trees.end()));
  std::printf("\n");
#ifdef NERLO_BENCH_UI
  tree.EndFilterView();
#endif
  return 0;
}
