// Find across the note tree as the program's frame runs it (offscreen),
// interleaved with ripgrep and GNU grep over the same tree: the Find command
// with its dialog answered (pattern, case sensitive), timed from its OK
// button until the frame is done: "String not found" asked for, or the
// matching note open with the match selected. Dialog 122 and the search
// worker run as they do for a user. rg -l and LC_ALL=C grep -rlE run as
// whole processes right after, run by run (A B C A B C ...).
//
//   find_gui ROOT [--runs 11] [--miss PATTERN] [--hit PATTERN] [--notes N] [--frame-only 1]
//
// --miss is found nowhere (every note is read; default "xyzzy[0-9]+plugh");
// --hit, when given, must be found in exactly one note. Each side must
// report the same notes (none for --miss, that one note for --hit), checked
// on the first run. Prints the runs, the medians, the ratios, and a
// "RESULT" line per case as bench/compare_tools.py prints it (--notes, the
// tree's size, ends its label).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/MainFrame.h"
#include "ui/CommandIds.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoDetailsView.h"
#include "views/MemoSelectView.h"

extern char** environ;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  if (n == 0) return 0;
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Runs a tool as a process of its own (stdout read through a pipe); the
// wall milliseconds from the spawn until it has been waited for, and the
// files it listed, relative to `root`. A status other than 0 (listed
// something) or 1 (listed nothing) is fatal.
double RunTool(const std::vector<std::string>& args, const std::string& root,
               std::set<std::string>* listed) {
  QElapsedTimer t;
  t.start();
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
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
  waitpid(pid, &status, 0);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "%s failed (%d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  if (listed) {
    listed->clear();
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(start, end - start);
      if (line.compare(0, root.size() + 1, root + "/") == 0) line.erase(0, root.size() + 1);
      if (!line.empty()) listed->insert(line);
      start = end + 1;
    }
  }
  return ms;
}

// The frame and what a find through it gives.
class FrameFind {
 public:
  explicit FrameFind(MainFrame& frame) : frame_(frame) {
    SetMessageBoxHandler([this](std::u16string_view text, std::u16string_view, unsigned) {
      boxes_.push_back(Q(text));
      return IDOK;
    });
    answer_.setInterval(1);
    QObject::connect(&answer_, &QTimer::timeout, [this] { AnswerDialog(); });
  }

  // One Find from the tree's root with `pattern`; the milliseconds from
  // OK until the command is done, and the note found (relative path with
  // "/"), if any. False when the frame did something else than finding or
  // not finding.
  bool Run(const QString& pattern, double& ms, std::set<std::string>& found) {
    MemoSelectView* tree = frame_.GetSelectView();
    frame_.SwitchPane(kPaneTree);
    tree->setCurrentItem(tree->GetNoteRoot());
    QCoreApplication::processEvents();
    pattern_ = pattern;
    boxes_.clear();
    clicked_ = false;
    answer_.start();
    frame_.OnCommand(kCmdFind);
    ms = double(clock_.nsecsElapsed()) / 1e6;
    answer_.stop();
    found.clear();
    if (!clicked_) {
      std::fprintf(stderr, "the find dialog did not come up\n");
      return false;
    }
    if (boxes_.size() == 1 && boxes_[0] == Q(Msg(kMsgStringNotFound))) return true;
    if (!boxes_.empty()) {
      std::fprintf(stderr, "the find showed: %s\n", qPrintable(boxes_.join(QStringLiteral(" | "))));
      return false;
    }
    std::u16string uri;
    if (!tree->GetURIString(uri)) return false;
    std::string path = ToUtf8(uri);
    const std::string prefix = "nerlo://default/";
    if (path.compare(0, prefix.size(), prefix) == 0) path.erase(0, prefix.size());
    found.insert(path);
    return true;
  }

 private:
  void AnswerDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != QStringLiteral("Dialog121")) return;
    answer_.stop();
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("c1027"));
    auto* matchCase = dialog->findChild<QAbstractButton*>(QStringLiteral("c1026"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("c1"));
    if (!combo || !matchCase || !ok) {
      dialog->reject();
      return;
    }
    combo->setEditText(pattern_);
    // rg and grep match case unless told otherwise.
    matchCase->setChecked(true);
    clicked_ = true;
    clock_.start();
    ok->click();
  }

  MainFrame& frame_;
  QTimer answer_;
  QElapsedTimer clock_;
  QString pattern_;
  QStringList boxes_;
  bool clicked_ = false;
};

std::string Show(const std::set<std::string>& s) {
  std::string text;
  for (const std::string& e : s) text += (text.empty() ? "" : ", ") + e;
  return text.empty() ? "nothing" : text;
}

// One case: ours, rg and grep interleaved `runs` times after a first run
// each that also checks that they agree.
bool Case(FrameFind& find, const std::string& label, const std::string& pattern,
          const std::string& root, int runs, bool frameOnly) {
  const std::vector<std::string> rg = {"rg", "-l", pattern, root};
  const std::vector<std::string> grep = {"env", "LC_ALL=C", "grep", "-rlE", pattern, root};
  double ms = 0;
  std::set<std::string> ours, theirs;
  if (!find.Run(QString::fromStdString(pattern), ms, ours)) return false;
  if (frameOnly) {
    std::vector<double> oursMs;
    for (int i = 0; i < runs; ++i) {
      std::set<std::string> again;
      if (!find.Run(QString::fromStdString(pattern), ms, again) || again != ours) return false;
      oursMs.push_back(ms);
    }
    std::printf("%s: found %s, frame find median %.1f ms\n", label.c_str(), Show(ours).c_str(),
                Median(oursMs));
    return true;
  }
  for (const auto* tool : {&rg, &grep}) {
    RunTool(*tool, root, &theirs);
    if (theirs != ours) {
      std::printf("%s: the frame found %s, %s listed %s\n", label.c_str(), Show(ours).c_str(),
                  (*tool)[0] == "rg" ? "rg" : "grep", Show(theirs).c_str());
      return false;
    }
  }
  std::vector<double> oursMs, rgMs, grepMs;
  for (int i = 0; i < runs; ++i) {
    std::set<std::string> again;
    if (!find.Run(QString::fromStdString(pattern), ms, again) || again != ours) return false;
    oursMs.push_back(ms);
    rgMs.push_back(RunTool(rg, root, nullptr));
    grepMs.push_back(RunTool(grep, root, nullptr));
    std::printf("  run %2d: frame %8.1f ms  rg %8.1f ms  grep %8.1f ms\n", i + 1, oursMs.back(),
                rgMs.back(), grepMs.back());
    std::fflush(stdout);
  }
  const double o = Median(oursMs), r = Median(rgMs), g = Median(grepMs);
  std::printf("%s: found %s, median of %d interleaved runs\n", label.c_str(), Show(ours).c_str(),
              runs);
  std::printf("  frame find %9.1f ms\n  rg -l      %9.1f ms\n  grep -rlE  %9.1f ms\n", o, r, g);
  std::printf("  ratio frame / rg %.2f, frame / grep %.2f\n", o / r, o / g);
  std::printf("RESULT\t%s\t%.1f\trg=%.2f\tgrep=%.2f\n", label.c_str(), o, o / r, o / g);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: %s ROOT [--runs N] [--miss PATTERN] [--hit PATTERN] [--notes N] [--frame-only 1]\n",
                 argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::canonical(argv[1]).string();
  int runs = 11;
  std::string miss = "xyzzy[0-9]+plugh", hit, notes;
  bool frameOnly = false;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--miss")) miss = argv[i + 1];
    if (!std::strcmp(argv[i], "--hit")) hit = argv[i + 1];
    if (!std::strcmp(argv[i], "--frame-only")) frameOnly = std::atoi(argv[i + 1]) != 0;
    if (!std::strcmp(argv[i], "--notes")) notes = std::string(" ") + argv[i + 1];
  }
  QApplication app(argc, argv);
  // The offscreen platform's note about size hints, once per dialog.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (!text.contains(QStringLiteral("propagateSizeHints")))
      std::fprintf(stderr, "%s%s\n", type >= QtWarningMsg ? "warning: " : "", qPrintable(text));
  });
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  qputenv("NERLO_REGISTRY", settings.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
  MessageTable::Instance().Reset();
  Property& p = Property::Instance();
  p = Property();
  bool firstRun = false;
  if (!p.Load(&firstRun)) return 1;
  p.topDir = FromHostPath(root);
  if (!p.Save()) return 1;

  SetModalFlag(false);
  MainFrame frame;
  frame.resize(800, 600);
  if (!frame.Create()) return 1;
  frame.show();
  frame.activateWindow();
  if (!QTest::qWaitForWindowActive(&frame)) return 1;
  FrameFind find(frame);
  std::printf("tree %s, %d runs, load %s\n", root.c_str(), runs,
              [] {
                static char load[64] = "?";
                if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                  if (!std::fgets(load, sizeof load, f)) load[0] = 0;
                  std::fclose(f);
                  load[std::strcspn(load, "\n")] = 0;
                }
                return load;
              }());
  bool ok = Case(find, "GUI find until not found" + notes, miss, root, runs, frameOnly);
  if (ok && !hit.empty()) ok = Case(find, "GUI find of the last note" + notes, hit, root, runs, frameOnly);
  frame.GetDetailsView()->SetMemo(u"", 0, false);
  return ok ? 0 : 1;
}
