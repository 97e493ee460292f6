// The program's frame with a big note among small ones, offscreen (or under
// Xvfb): how long opening the big note takes and how much memory it needs,
// and the longest time input waits while the tree selection is moved with
// the arrow keys past it (two panes: the note beside the tree follows the
// selection).
//
//   bignote_gui [--mb 20] [--runs 5] [--case open|save|type|arrow|expand|all] [--notes 100000]
//
// Prints one line per run and the medians. "open" is Enter on the big
// note until the event loop is idle again; its memory is the rise of the
// peak resident size over what the process held before (the peak is reset
// through /proc/self/clear_refs first). "save" types one character at the
// end of the open big note and saves it (the text taken from the editor,
// encoded and written), timed and measured as "open" is. "type" presses
// keys at the end of the open big note (characters, Enter, BackSpace,
// arrows, Ctrl+Left, Shift+Enter, Undo), each timed until the event loop is
// idle and the text drawn, and switches Wrap Text off and on. "arrow" is Down pressed every 30 ms
// (a key held down) over five notes, the big one, and five more; the
// figure is the longest gap between two runs of the event loop while the
// keys went in and until the selection had rested for a second. "expand"
// opens a folder of --notes notes in the tree (the folder's handler lists
// it and inserts a row per note) until the event loop is idle and the tree
// drawn again, with the rise of the peak resident size as for "open".
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"

namespace {

long ReadStatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  }
  return -1;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Runs the event loop for `ms`.
void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A note of about `bytes` bytes: a headline and lines of 40 to 100
// characters of words.
QByteArray MakeBigNote(qint64 bytes) {
  static const char* const words[] = {"note",  "rain",   "garden", "tuesday", "letter",
                                      "river", "window", "quiet",  "market",  "lamp"};
  QByteArray text("Big note\r\n");
  text.reserve(bytes + 128);
  unsigned seed = 7;
  while (text.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    const int length = 40 + static_cast<int>((seed >> 16) % 61);
    const qsizetype start = text.size();
    while (text.size() - start < length) {
      seed = seed * 1103515245u + 12345u;
      text.append(words[(seed >> 16) % 10]);
      text.append(' ');
    }
    text.append("\r\n");
  }
  return text;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct World {
  QTemporaryDir tmp;
  QString root = tmp.filePath(QStringLiteral("root"));
  qint64 bigSize = 0;

  bool Prepare(int megabytes, int flatNotes) {
    if (!tmp.isValid()) return false;
    qputenv("NERLO_REGISTRY", tmp.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    MessageTable::Instance().Reset();
    if (!QDir().mkpath(root + "/Big")) return false;
    auto write = [this](const QString& name, const QByteArray& text) {
      QFile f(root + "/Big/" + name);
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    for (int i = 0; i < 5; ++i) {
      const QByteArray name = "A" + QByteArray::number(i);
      if (!write(name + ".txt", name + "\r\ntext")) return false;
    }
    const QByteArray big = MakeBigNote(qint64(megabytes) * 1000 * 1000);
    bigSize = big.size();
    if (!write(QStringLiteral("Big note.txt"), big)) return false;
    for (int i = 0; i < 5; ++i) {
      const QByteArray name = "C" + QByteArray::number(i);
      if (!write(name + ".txt", name + "\r\ntext")) return false;
    }
    if (flatNotes > 0) {
      if (!QDir().mkpath(root + "/Flat")) return false;
      for (int i = 0; i < flatNotes; ++i) {
        const QByteArray name = "Note " + QByteArray::number(i).rightJustified(6, '0');
        QFile f(root + "/Flat/" + name + ".txt");
        if (!f.open(QIODevice::WriteOnly) || f.write(name + "\r\nbody\r\n") < 0) return false;
      }
    }
    Property& p = Property::Instance();
    p = Property();
    bool firstRun = false;
    if (!p.Load(&firstRun)) return false;
    p.topDir = FromHostPath(root.toStdString());
    p.useTwoPane = 1;
    p.keepCaret = 1;
    return p.Save();
  }
};

TreeNode Child(TreeNode parent, const QString& label) {
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == label) return parent->child(i);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int megabytes = 20;
  int runs = 5;
  int notes = 100000;
  std::string which = "all";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--mb")) megabytes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--case")) which = argv[i + 1];
    if (!std::strcmp(argv[i], "--notes")) notes = std::atoi(argv[i + 1]);
  }
  World world;
  const bool expandCase = which == "all" || which == "expand";
  if (!world.Prepare(megabytes, expandCase ? notes : 0)) {
    std::fprintf(stderr, "cannot prepare the notes\n");
    return 1;
  }
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  frame.resize(800, 600);
  if (!frame.Create()) return 1;
  frame.show();
  frame.activateWindow();
  if (!QTest::qWaitForWindowActive(&frame)) return 1;
  QWindow* window = frame.windowHandle();
  MemoSelectView* tree = frame.GetSelectView();
  auto* editor = dynamic_cast<SimpleEditor*>(frame.GetDetailsView());
  TreeNode folder = Child(tree->GetNoteRoot(), QStringLiteral("Big"));
  if (!editor || !folder) return 1;
  tree->expandItem(folder);
  TreeNode first = Child(folder, QStringLiteral("A0"));
  TreeNode big = Child(folder, QStringLiteral("Big note"));
  if (!first || !big) return 1;
  const double sizeMiB = double(world.bigSize) / (1024.0 * 1024.0);
  std::printf("note: %.1f MiB (%lld bytes)\n", sizeMiB, static_cast<long long>(world.bigSize));

  std::vector<double> openMs, openMiB, saveMs, saveMiB, arrowMs, expandMs, expandMiB, collapseMs;
  std::vector<double> typeMs, typeMaxMs, wrapMs;
  TreeNode flat = expandCase ? Child(tree->GetNoteRoot(), QStringLiteral("Flat")) : nullptr;
  if (expandCase && !flat) return 1;
  // The save and type cases work on the big note open in the editor; run
  // alone they open it first (untimed).
  auto OpenBigUnlessOpen = [&] {
    if (editor->GetLocation() != nullptr) return;
    frame.SwitchPane(kPaneTree);
    tree->setCurrentItem(big);
    Settle(200);
    QTest::keyClick(window, Qt::Key_Return);
    while (editor->GetLocation() == nullptr) QCoreApplication::processEvents();
  };
  for (int run = 0; run < runs; ++run) {
    if (which == "all" || which == "open") {
      // From an empty editor: Enter on the big note.
      frame.SwitchPane(kPaneTree);
      tree->setCurrentItem(first);
      editor->SetMemo(u"", 0, false);
      editor->SetLocation(static_cast<const char16_t*>(nullptr));
      Settle(200);
      tree->setCurrentItem(big);
      Settle(200);
      editor->SetMemo(u"", 0, false);
      editor->SetLocation(static_cast<const char16_t*>(nullptr));
      frame.SwitchPane(kPaneTree);
      Settle(200);
      ResetPeak();
      const long before = ReadStatusKiB("VmRSS:");
      QElapsedTimer t;
      t.start();
      QTest::keyClick(window, Qt::Key_Return);
      // Until the note is there and drawn.
      while (editor->GetLocation() == nullptr && t.elapsed() < 60000)
        QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      editor->ActiveWindow()->repaint();
      const double ms = double(t.nsecsElapsed()) / 1e6;
      const long peak = ReadStatusKiB("VmHWM:");
      const double mib = double(peak - before) / 1024.0;
      openMs.push_back(ms);
      openMiB.push_back(mib);
      std::printf("open  run %d: %8.1f ms  peak +%.1f MiB (%.2f x the note)\n", run + 1, ms, mib,
                  mib / sizeMiB);
      std::fflush(stdout);
    }
    if (which == "all" || which == "save") {
      OpenBigUnlessOpen();
      Settle(200);
      QTest::keyClick(editor->ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
      QTest::keyClicks(editor->ActiveWindow(), QStringLiteral("x"));
      if (!editor->IsModified()) return 1;
      Settle(100);
      ResetPeak();
      const long before = ReadStatusKiB("VmRSS:");
      QElapsedTimer t;
      t.start();
      if (!frame.GetMemoManager()->Save(nullptr, false) || editor->IsModified()) {
        std::fprintf(stderr, "the save failed\n");
        return 1;
      }
      const double ms = double(t.nsecsElapsed()) / 1e6;
      const double mib = double(ReadStatusKiB("VmHWM:") - before) / 1024.0;
      saveMs.push_back(ms);
      saveMiB.push_back(mib);
      std::printf("save  run %d: %8.1f ms  peak +%.1f MiB (%.2f x the note)\n", run + 1, ms, mib,
                  mib / sizeMiB);
      std::fflush(stdout);
    }
    if (which == "all" || which == "type") {
      // Keys at the end of the open big note, each timed until the event
      // loop is idle and the text drawn again; then Wrap Text both ways.
      OpenBigUnlessOpen();
      Settle(200);
      QTest::keyClick(editor->ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
      Settle(100);
      const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
      } keys[] = {{Qt::Key_X, Qt::NoModifier},         {Qt::Key_Y, Qt::NoModifier},
                  {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Z, Qt::NoModifier},
                  {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
                  {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Left, Qt::ControlModifier},
                  {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_Return, Qt::ShiftModifier},
                  {Qt::Key_Z, Qt::ControlModifier}};
      double longest = 0;
      std::vector<double> each;
      for (const auto& k : keys) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(editor->ActiveWindow(), k.key, k.mods);
        QCoreApplication::processEvents();
        editor->ActiveWindow()->repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        each.push_back(ms);
        longest = std::max(longest, ms);
      }
      typeMs.push_back(Median(each));
      typeMaxMs.push_back(longest);
      std::printf("type  run %d: %8.2f ms a key (median of %zu), longest %.2f ms\n", run + 1,
                  Median(each), each.size(), longest);
      {
        // A right-to-left letter typed over the whole note selected, and
        // undone.
        QTest::keyClick(editor->ActiveWindow(), Qt::Key_A, Qt::ControlModifier);
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x05D0)));
        QApplication::sendEvent(editor->ActiveWindow(), &press);
        QCoreApplication::processEvents();
        editor->ActiveWindow()->repaint();
        const double typed = double(t.nsecsElapsed()) / 1e6;
        t.start();
        QTest::keyClick(editor->ActiveWindow(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        editor->ActiveWindow()->repaint();
        std::printf("type  run %d: right-to-left letter over all %8.1f ms, undo %8.1f ms\n", run + 1,
                    typed, double(t.nsecsElapsed()) / 1e6);
      }
      QElapsedTimer w;
      w.start();
      frame.SetWrapText(false);
      QCoreApplication::processEvents();
      editor->ActiveWindow()->repaint();
      const double off = double(w.nsecsElapsed()) / 1e6;
      w.start();
      frame.SetWrapText(true);
      QCoreApplication::processEvents();
      editor->ActiveWindow()->repaint();
      const double on = double(w.nsecsElapsed()) / 1e6;
      wrapMs.push_back((off + on) / 2);
      std::printf("wrap  run %d: off %8.1f ms, on %8.1f ms\n", run + 1, off, on);
      std::fflush(stdout);
    }
    if (expandCase) {
      const bool wasExpanded = flat->isExpanded();
      QElapsedTimer c;
      c.start();
      tree->collapseItem(flat);
      QCoreApplication::processEvents();
      if (wasExpanded) {
        std::printf("collapse run %d: %8.1f ms\n", run + 1, double(c.nsecsElapsed()) / 1e6);
        collapseMs.push_back(double(c.nsecsElapsed()) / 1e6);
      }
      tree->setCurrentItem(flat);
      Settle(300);
      ResetPeak();
      const long before = ReadStatusKiB("VmRSS:");
      QElapsedTimer t;
      t.start();
      tree->expandItem(flat);
      QCoreApplication::processEvents();
      tree->viewport()->repaint();
      const double ms = double(t.nsecsElapsed()) / 1e6;
      const double mib = double(ReadStatusKiB("VmHWM:") - before) / 1024.0;
      expandMs.push_back(ms);
      expandMiB.push_back(mib);
      std::printf("expand run %d: %8.1f ms  peak +%.1f MiB (%d rows)\n", run + 1, ms, mib,
                  flat->childCount());
      std::fflush(stdout);
    }
    if (which == "all" || which == "arrow") {
      frame.SwitchPane(kPaneTree);
      editor->SetMemo(u"", 0, false);
      editor->SetLocation(static_cast<const char16_t*>(nullptr));
      tree->setCurrentItem(first);
      tree->setFocus();
      Settle(300);
      // A heartbeat timer notes the longest time between two of its runs.
      QElapsedTimer beat;
      beat.start();
      qint64 last = 0;
      qint64 longest = 0;
      QTimer heartbeat;
      heartbeat.setTimerType(Qt::PreciseTimer);
      heartbeat.setInterval(2);
      QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
      });
      int keys = 10;
      QTimer feeder;
      feeder.setTimerType(Qt::PreciseTimer);
      feeder.setInterval(30);
      QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (keys-- > 0) {
          QTest::keyClick(window, Qt::Key_Down);
        } else {
          feeder.stop();
        }
      });
      heartbeat.start();
      last = beat.nsecsElapsed();
      feeder.start();
      QElapsedTimer wall;
      wall.start();
      while ((feeder.isActive() || wall.elapsed() < 10 * 30 + 1000) && wall.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      heartbeat.stop();
      const double ms = double(longest) / 1e6;
      arrowMs.push_back(ms);
      const QString rested = tree->currentItem() ? tree->currentItem()->text(0) : QString();
      std::printf("arrow run %d: longest input wait %8.1f ms (rested on %s, shown %s)\n", run + 1,
                  ms, rested.toUtf8().constData(),
                  editor->ActiveWindow()->toPlainText().left(2).toUtf8().constData());
      std::fflush(stdout);
    }
  }
  if (!expandMs.empty())
    std::printf("median expand of %d notes %.1f ms, peak +%.1f MiB\n", notes, Median(expandMs),
                Median(expandMiB));
  if (expandCase) {
    QElapsedTimer c;
    c.start();
    tree->collapseItem(flat);
    QCoreApplication::processEvents();
    collapseMs.push_back(double(c.nsecsElapsed()) / 1e6);
    std::printf("median collapse of %d notes %.1f ms\n", notes, Median(collapseMs));
  }
  if (!openMs.empty())
    std::printf("median open %.1f ms, peak +%.1f MiB (%.2f x the note)\n", Median(openMs),
                Median(openMiB), Median(openMiB) / sizeMiB);
  if (!saveMs.empty())
    std::printf("median save %.1f ms, peak +%.1f MiB (%.2f x the note)\n", Median(saveMs),
                Median(saveMiB), Median(saveMiB) / sizeMiB);
  if (!typeMs.empty())
    std::printf("median key at the end of the note %.2f ms (longest %.2f ms), Wrap Text %.1f ms\n",
                Median(typeMs), Median(typeMaxMs), Median(wrapMs));
  if (!arrowMs.empty())
    std::printf("median longest input wait while arrowing past it: %.1f ms\n", Median(arrowMs));
  editor->SetMemo(u"", 0, false);
  return 0;
}
