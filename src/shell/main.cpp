// The program's entry: start-up in its fixed order, the event loop, teardown.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypt/CryptManager.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/AppEventHook.h"
#include "foundation/CommandLine.h"
#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "shell/ScreenshotRun.h"
#include "shell/SingleInstance.h"
#include "ui/CommandIds.h"
#include "ui/MenuBarImages.h"
#include "ui/ModalMessageBox.h"
#include "vfolder/dialogs/StageDialogHooks.h"

namespace {

constexpr char kUsage[] =
    "Usage: nerlo [-root=FOLDER] [--screenshot FILE [--screenshot-view VIEW]\n"
    "             [--screenshot-palette light|dark]]\n"
    "A note keeper for a tree of plain and encrypted text notes.\n"
    "\n"
    "  -root=FOLDER       open FOLDER as the root of the notes; it becomes the saved\n"
    "                     root. Quote it when it holds spaces:\n"
    "                     -root=\"/home/ann/My Notes\"\n"
    "  --screenshot FILE  write a PNG of the main window to FILE and end (with two\n"
    "                     panes on, after returning to the list: both panes show)\n"
    "  --screenshot-view VIEW\n"
    "                     main (the default), options (the Options sheet) or\n"
    "                     filter=WORDS (the live filter with WORDS typed)\n"
    "  --screenshot-palette light|dark\n"
    "                     the desktop's palette (the default) or a dark one\n"
    "  --help             show this text and end\n"
    "  --version          show the version and end\n";

// A host folder given on the command line, in the program's inside form.
std::u16string InsideRoot(const std::u16string& value) {
  if (value.empty()) return value;
  QString host = QString::fromStdU16String(value);
  host.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!host.startsWith(QLatin1Char('/'))) host = QDir::current().absoluteFilePath(host);
  return FromHostPath(host.toStdString());
}

void ReportSelfTest() {
  const char* failed = CryptManager::SelfTest();
  if (!failed) return;
  std::u16string name = ConvertToWide(failed);
  if (name.empty()) name = u"unknown";
  // Before the main window exists: no owner, not through the modal box.
  ShowQtMessageBox(nullptr, FormatW(Msg(kMsgSelfTestFailed), {name}), Msg(kMsgSelfTestCaption),
                   MB_ICONWARNING);
}

}  // namespace

int main(int argc, char** argv) {
  // Passwords and decrypted text must never reach a core file.
  if (!DisableCoreDumps()) std::fputs("nerlo: could not turn core dumps off\n", stderr);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Nerlo version 1.13");
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nerlo"));
  QApplication::setApplicationVersion(QStringLiteral("1.13"));
  // The window icon, and the desktop entry (installed as NERLO_APP_ID.desktop)
  // that names the program to the desktop's task bar and window switcher.
  QApplication::setWindowIcon(ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral(NERLO_APP_ID));
  const ScreenshotRequest shot = ParseScreenshotArguments(QApplication::arguments());
  if (!shot.error.isEmpty()) {
    std::fprintf(stderr, "nerlo: %s\n", qPrintable(shot.error));
    return 2;
  }
  const QString screenshot = shot.file;
  PrepareScreenshotRun(shot);

  // 1. Random note names draw from rand().
  std::srand(GetTickCount());
  // 2. Texts first, so that even the self-test report is translated.
  MessageTable::Instance().Load();
  // 3. One copy per user.
  SingleInstance instance;
  if (instance.ActivateRunning()) return 0;
  // 4.
  ReportSelfTest();
  // 5. "-root=".
  if (auto root = ParseRootOption(JoinCommandLine(argc, argv)))
    Property::Instance().SetOverrideRoot(InsideRoot(*root));
  // 6.
  SetModalFlag(false);
  InstallQtMessageBoxHandler();
  InstallVFStageDialogs();

  // 7. The main frame.
  MainFrame frame;
  AppEventHook hook(&frame);
  if (!instance.Listen([&frame] { frame.OnActivateRequest(); })) {
    // Another copy may have started at the same moment and won the name.
    if (instance.ActivateRunning()) return 0;
  }
  // The first window fits the screen: on a landscape screen wider than tall,
  // so that the panes stand side by side. A screenshot takes the size for a
  // fixed 1280 x 800 screen, so that it always looks the same.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize available = screenshot.isEmpty() && screen ? screen->availableGeometry().size()
                                                         : QSize(1280, 800);
  frame.resize(FirstWindowSize(available));
  const bool created = frame.Create();
  if (frame.QuitRequested()) return frame.ExitCode();
  if (!created) {
    ShowQtMessageBox(nullptr, Msg(kMsgNotEnoughMemory), u"ERROR", MB_ICONERROR);
    return 1;
  }
  // A desktop window comes back where the user left it; a screenshot keeps the
  // fixed start size so that it always looks the same.
  // False when nothing is stored yet: the window keeps its first size.
  if (screenshot.isEmpty()) (void)frame.RestoreWindowPlacement();
  frame.show();

  if (!screenshot.isEmpty()) StartScreenshotRun(frame, shot);

  // 8.-9. The loop; the frame is destroyed when it ends.
  return app.exec();
}
