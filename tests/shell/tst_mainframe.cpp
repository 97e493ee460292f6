// The main frame over a real tree and editor: the split and the divider,
// command dispatch (pane, frame, bookmarks), hot keys under the modal flag,
// the Two panes toggle, opening and closing notes, and the exit sequence.
#include <QFile>
#include <QToolBar>
#include <QtTest>

#include <algorithm>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"

namespace {

constexpr char16_t kNote[] = u"nerlo://default/Alpha.txt";

QString Inside(const QString& host) {
  QString s = host;
  return s.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void splitDefault();
  void splitFromPlacement();
  void placementRestored_data();
  void placementRestored();
  void dividerBounds_data();
  void dividerBounds();
  void dispatchOrder();
  void bookmarkRange();
  void hotKeysIgnoredWhileModal();
  void editorKeysMatchModifiers_data();
  void editorKeysMatchModifiers();
  void twoPaneToggle();
  void buttonTooltips_data();
  void buttonTooltips();
  void menusShowKeys_data();
  void menusShowKeys();
  void dividerFollowsTheDrag_data();
  void dividerFollowsTheDrag();
  void minimumWindowSize();
  void barsFitTheNarrowestWindow_data();
  void barsFitTheNarrowestWindow();
  void openAndCloseInTwoPanes();
  void titleResetWhenNoteIsDeleted();
  void wrapKeepsTypingInTheText();
  void saveFollowsTheEditor();
  void exitWritesSettings();
  void exitCancelled();

 private:
  // Writes the registry file (TopDir and PassTimeOut, so that it is no first
  // run, plus `extra` lines) and makes the frame.
  void Start(const QString& extra = QString(), QSize size = QSize(240, 320));
  QString Registry() const;
  SimpleEditor* Editor() const {
    auto* editor = static_cast<SimpleEditor*>(frame_->GetDetailsView());
    if (!editor) qFatal("the frame has no editor");
    return editor;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<MainFrame> frame_;
  QList<int> answers_;
  QStringList boxes_;
};

void MainFrameTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  qputenv("NERLO_REGISTRY", dir_->filePath(QStringLiteral("registry.reg")).toLocal8Bit());
  QDir(dir_->path()).mkpath(QStringLiteral("root/Sub"));
  QFile note(dir_->filePath(QStringLiteral("root/Alpha.txt")));
  QVERIFY(note.open(QIODevice::WriteOnly));
  note.write("Alpha\r\nfirst note\r\n");
  note.close();
  MessageTable::Instance().Reset();
  Property::Instance() = Property();
  SetModalFlag(false);
  answers_.clear();
  boxes_.clear();
  SetMessageBoxHandler([this](std::u16string_view text, std::u16string_view, unsigned) {
    boxes_ << QString::fromStdU16String(std::u16string(text));
    return answers_.isEmpty() ? IDOK : answers_.takeFirst();
  });
}

void MainFrameTest::cleanup() {
  frame_.reset();
  SetMessageBoxHandler(nullptr);
  dir_.reset();
}

void MainFrameTest::Start(const QString& extra, QSize size) {
  QFile reg(dir_->filePath(QStringLiteral("registry.reg")));
  QVERIFY(reg.open(QIODevice::WriteOnly));
  QString root = Inside(dir_->filePath(QStringLiteral("root")));
  root.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  const QString text = QStringLiteral(
                           "Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"
                           "\"TopDir\"=\"%1\"\n\"PassTimeOut\"=dword:00000005\n")
                           .arg(root) +
                       extra;
  reg.write(text.toUtf8());
  reg.close();
  frame_ = std::make_unique<MainFrame>();
  frame_->resize(size);
  QVERIFY(frame_->Create());
  frame_->show();
  QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
}

QString MainFrameTest::Registry() const {
  QFile reg(dir_->filePath(QStringLiteral("registry.reg")));
  if (!reg.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(reg.readAll());
}

void MainFrameTest::splitDefault() {
  Start();
  // No "WinSize2": two thirds of the client width.
  QCOMPARE(frame_->Split(), 160);
  QCOMPARE(frame_->ActivePane(), kPaneTree);
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QCOMPARE(frame_->Geometry().tree, QRect(0, 0, 240, 160));
  QCOMPARE(frame_->Geometry().editor.top(), 160 + PaneGap());
  QCOMPARE(frame_->GetSelectView()->geometry(), frame_->Geometry().tree);
}

void MainFrameTest::splitFromPlacement() {
  Start(QStringLiteral("\"WinSize2\"=\"0,0,10,10,250,330,90\"\n"));
  QCOMPARE(frame_->Split(), 90);
}

void MainFrameTest::placementRestored_data() {
  QTest::addColumn<QString>("winSize");
  QTest::addColumn<bool>("restored");
  QTest::addColumn<QRect>("geometry");
  QTest::newRow("on screen") << QStringLiteral("0,0,40,30,540,430,200") << true
                             << QRect(40, 30, 500, 400);
  QTest::newRow("too small") << QStringLiteral("0,0,40,30,90,80,20") << false << QRect();
  QTest::newRow("off every screen")
      << QStringLiteral("0,0,9000,9000,9500,9400,200") << false << QRect();
}

void MainFrameTest::placementRestored() {
  QFETCH(QString, winSize);
  QFETCH(bool, restored);
  QFETCH(QRect, geometry);
  Start(QStringLiteral("\"WinSize2\"=\"%1\"\n").arg(winSize));
  const QRect before = frame_->geometry();
  QCOMPARE(frame_->RestoreWindowPlacement(), restored);
  QCOMPARE(frame_->geometry(), restored ? geometry : before);
  // What is restored is what the next exit saves again.
  if (restored) {
    QVERIFY(frame_->close());
    QVERIFY2(Registry().contains(QStringLiteral("\"WinSize2\"=\"0,0,40,30,540,430,")),
             qPrintable(Registry()));
  }
}

void MainFrameTest::dividerBounds_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("drop");  // from the near edge; -1 far past the window
  QTest::addColumn<int>("split");  // -1: the free area's extent less 20
  const QSize sizes[] = {QSize(240, 320), QSize(480, 640), QSize(640, 480)};
  for (const QSize& size : sizes) {
    const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
    QTest::newRow(name + " 5 from the near edge") << size << 5 << 20;
    QTest::newRow(name + " in between") << size << 120 << 120;
    QTest::newRow(name + " past the far edge") << size << -1 << -1;
  }
}

// The divider dropped anywhere stays inside the free area above the menu
// bar, where it can be grabbed again, neither pane shrinks below its
// minimum, and the split kept at exit lays out the same at the next start.
void MainFrameTest::dividerBounds() {
  QFETCH(QSize, size);
  QFETCH(int, drop);
  QFETCH(int, split);
  Start(QString(), size);
  QWidget* client = frame_->Client();
  QRect area(QPoint(0, 0), client->size());
  frame_->GetMenuBar()->ShrinkToFreeArea(&area);
  const bool stacked = frame_->Geometry().stacked;
  const int extent = stacked ? area.height() : area.width();
  if (split < 0) split = extent - kMinSplitMargin;
  if (drop < 0) drop = (stacked ? client->height() : client->width()) + 50;
  auto at = [stacked](int along) { return stacked ? QPoint(100, along) : QPoint(along, 100); };
  auto treeExtent = [this, stacked] {
    return stacked ? frame_->Geometry().tree.height() : frame_->Geometry().tree.width();
  };

  QTest::mousePress(client, Qt::LeftButton, {}, at(treeExtent() + PaneGap() / 2));
  QVERIFY(frame_->IsDragging());
  QTest::mouseRelease(client, Qt::LeftButton, {}, at(drop));
  QVERIFY(!frame_->IsDragging());
  QCOMPARE(frame_->Split(), split);
  // Laid out where it leaves both panes their minimum.
  const int least = PaneMinimum(extent);
  QCOMPARE(treeExtent(), std::clamp(split, least, extent - PaneGap() - least));
  const QRect& editor = frame_->Geometry().editor;
  QVERIFY(!editor.isEmpty());
  QVERIFY(area.contains(editor));

  // Grabbed again where it lies.
  QTest::mousePress(client, Qt::LeftButton, {}, at(treeExtent() + PaneGap() / 2));
  QVERIFY(frame_->IsDragging());
  QTest::mouseRelease(client, Qt::LeftButton, {}, at(split));
  QCOMPARE(frame_->Split(), split);

  // "WinSize2" keeps it, and the next start lays it out inside the area.
  QVERIFY(frame_->close());
  frame_.reset();
  frame_ = std::make_unique<MainFrame>();
  frame_->resize(size);
  QVERIFY(frame_->Create());
  frame_->show();
  QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
  QCOMPARE(frame_->Split(), split);
  QVERIFY(area.contains(frame_->Geometry().editor));
  QVERIFY(!frame_->Geometry().editor.isEmpty());
}

void MainFrameTest::dispatchOrder() {
  Start();
  // Not the tree's: the frame's table starts a new note in the editor.
  QVERIFY(frame_->OnCommand(kCmdNewMemo));
  QCOMPARE(frame_->ActivePane(), kPaneEditor);
  QCOMPARE(frame_->CurrentLayout(), kLayoutEditorOnly);
  // The editor takes the action command first and posts return-to-list.
  QVERIFY(frame_->OnCommand(kCmdAction));
  QCOMPARE(frame_->ActivePane(), kPaneEditor);
  QTRY_COMPARE(frame_->ActivePane(), kPaneTree);
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  // Copy in the tree is the tree's; an unknown id is nobody's.
  QVERIFY(frame_->OnCommand(kCmdCopy));
  QVERIFY(!frame_->OnCommand(12345));
  QVERIFY(!frame_->OnCommand(kCmdBookmarkBase));  // no bookmarks
}

void MainFrameTest::bookmarkRange() {
  // "BookMark": the location, its terminator and the closing empty string.
  QString hex;
  for (QChar c : QString::fromStdU16String(kNote) + QChar(0) + QChar(0))
    hex += QStringLiteral("%1,%2,")
               .arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'))
               .arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
  hex.chop(1);
  Start(QStringLiteral("\"BookMark\"=hex:%1\n").arg(hex));
  QMenu* menu = frame_->GetMenuBar()->GetBookmarkMenu();
  QAction* item = FindMenuCommand(menu, kCmdBookmarkBase);
  QVERIFY(item);
  QCOMPARE(item->text(), QStringLiteral("Alpha"));
  QVERIFY(frame_->OnCommand(kCmdBookmarkBase));
  std::u16string selected;
  QVERIFY(frame_->GetSelectView()->GetURIString(selected));
  QCOMPARE(QString::fromStdU16String(selected), QString::fromStdU16String(kNote));
  QVERIFY(!frame_->OnCommand(kCmdBookmarkBase + 1));
}

void MainFrameTest::hotKeysIgnoredWhileModal() {
  Start(QStringLiteral("\"AppButton1\"=dword:00000001\n"));
  QCOMPARE(frame_->GetMenuBar()->RegisteredHotKeys(), std::vector<int>{kHotKeyAppButton1});
  frame_->OpenNote(kNote, kOpenNoteForce);
  QCOMPARE(frame_->ActivePane(), kPaneEditor);
  {
    ModalScope modal;
    frame_->OnHotKey(kHotKeyAppButton1);
    // A hot key that was taken posts its command: deliver whatever was
    // posted, so a command that slipped through has run before the check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(frame_->ActivePane(), kPaneEditor);
  }
  frame_->OnHotKey(kHotKeyAppButton1);
  QTRY_COMPARE(frame_->ActivePane(), kPaneTree);
}

// Ctrl+Alt+digit in the editor is a hardware-button key: with its setting
// off it does nothing (no date stamp, the note stays unmodified), with it
// on it is the button; Ctrl+digit alone still inserts the stamp.
void MainFrameTest::editorKeysMatchModifiers_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("stamped");
  QTest::addColumn<int>("pane");
  const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const QString off;
  const QString on = QStringLiteral("\"AppButton1\"=dword:00000001\n\"AppButton2\"=dword:00000001\n");
  QTest::newRow("Ctrl+Alt+1, buttons off") << off << int(Qt::Key_1) << ctrlAlt << false << kPaneEditor;
  QTest::newRow("Ctrl+Alt+2, buttons off") << off << int(Qt::Key_2) << ctrlAlt << false << kPaneEditor;
  QTest::newRow("Ctrl+Alt+1, button on") << on << int(Qt::Key_1) << ctrlAlt << false << kPaneTree;
  QTest::newRow("Ctrl+1") << off << int(Qt::Key_1) << int(Qt::ControlModifier) << true
                          << kPaneEditor;
  QTest::newRow("Ctrl+2, buttons on") << on << int(Qt::Key_2) << int(Qt::ControlModifier) << true
                                      << kPaneEditor;
}

void MainFrameTest::editorKeysMatchModifiers() {
  QFETCH(QString, settings);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, stamped);
  QFETCH(int, pane);
  Start(settings);
  frame_->OpenNote(kNote, kOpenNoteForce);
  QCOMPARE(frame_->ActivePane(), kPaneEditor);
  frame_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
  EditWindow* window = Editor()->ActiveWindow();
  window->setFocus();
  const QString before = window->toPlainText();
  QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QTRY_COMPARE(frame_->ActivePane(), pane);
  QCOMPARE(window->toPlainText() != before, stamped);
  QCOMPARE(Editor()->IsModified(), stamped);
}

void MainFrameTest::barsFitTheNarrowestWindow_data() {
  QTest::addColumn<int>("pane");
  QTest::newRow("tree bar") << kPaneTree;
  QTest::newRow("editor bar") << kPaneEditor;
}

// At 240 pixels wide every button of the shown bar is on the bar itself:
// none is pushed into the tool bar's overflow menu.
void MainFrameTest::barsFitTheNarrowestWindow() {
  QFETCH(int, pane);
  Start();
  QCOMPARE(frame_->Client()->width(), 240);
  if (pane == kPaneEditor) frame_->OpenNote(kNote, kOpenNoteForce);
  QCOMPARE(frame_->ActivePane(), pane);
  QToolBar* bar = pane == kPaneTree ? frame_->GetMenuBar()->TreeBar()
                                    : frame_->GetMenuBar()->EditorBar();
  QTRY_VERIFY(bar->isVisible());
  QStringList hidden;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    QWidget* button = bar->widgetForAction(action);
    if (!button || !button->isVisible()) hidden << QString::number(action->data().toInt());
  }
  QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(',')));
  QVERIFY(bar->geometry().width() <= frame_->Client()->width());
}

void MainFrameTest::twoPaneToggle() {
  Start();
  // The button is down while two panes are on.
  QAction* button = MenuBar::FindButton(frame_->GetMenuBar()->TreeBar(), kCmdTwoPane);
  QVERIFY(button->isChecked());
  QVERIFY(frame_->OnCommand(kCmdTwoPane));
  QVERIFY(!frame_->TwoPanesOn());
  QCOMPARE(frame_->CurrentLayout(), kLayoutTreeOnly);
  QVERIFY(!button->isChecked());
  QVERIFY(Registry().contains(QStringLiteral("\"UseTwoPane\"=dword:00000000")));
  // Turning two panes off kept the split in "WinSize2".
  QVERIFY(Registry().contains(QStringLiteral(",160\"")));
  QVERIFY(frame_->OnCommand(kCmdTwoPane));
  QVERIFY(frame_->TwoPanesOn());
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QVERIFY(button->isChecked());
  // A click on the button itself gives the same state.
  button->trigger();
  QVERIFY(!frame_->TwoPanesOn());
  QVERIFY(!button->isChecked());
  button->trigger();
  QVERIFY(frame_->TwoPanesOn());
  QVERIFY(button->isChecked());
  // Any non-zero value means on.
  QVERIFY(Registry().contains(QStringLiteral("\"UseTwoPane\"=dword:")));
  QVERIFY(!Registry().contains(QStringLiteral("\"UseTwoPane\"=dword:00000000")));
}

void MainFrameTest::buttonTooltips_data() {
  QTest::addColumn<int>("pane");
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("tip");
  QTest::newRow("new") << kPaneTree << kCmdNewMemo << QStringLiteral("New Memo (Ctrl+N)");
  QTest::newRow("memo menu") << kPaneTree << kCmdMemoMenu << QStringLiteral("Memo");
  QTest::newRow("bookmarks") << kPaneTree << kCmdBookmarkMenu << QStringLiteral("Bookmarks");
  QTest::newRow("find") << kPaneTree << kCmdFind << QStringLiteral("Find (Ctrl+F)");
  QTest::newRow("find prev") << kPaneTree << kCmdFindPrev << QStringLiteral("Find Prev (Shift+F3)");
  QTest::newRow("find next") << kPaneTree << kCmdFindNext << QStringLiteral("Find Next (F3)");
  QTest::newRow("two panes") << kPaneTree << kCmdTwoPane << QStringLiteral("Two panes");
  QTest::newRow("return") << kPaneEditor << kCmdReturnList << QStringLiteral("Return to list (Esc)");
  QTest::newRow("save") << kPaneEditor << kCmdSave << QStringLiteral("Save (Ctrl+S)");
  QTest::newRow("edit menu") << kPaneEditor << kCmdMemoMenu << QStringLiteral("Edit");
  QTest::newRow("date1") << kPaneEditor << kCmdInsertDate1 << QStringLiteral("Insert date1 (Ctrl+1)");
  QTest::newRow("editor find next") << kPaneEditor << kCmdFindNext << QStringLiteral("Find Next (F3)");
}

// Every button of both bars says what it does and its key.
void MainFrameTest::buttonTooltips() {
  QFETCH(int, pane);
  QFETCH(int, command);
  QFETCH(QString, tip);
  Start();
  QToolBar* bar = pane == kPaneTree ? frame_->GetMenuBar()->TreeBar()
                                    : frame_->GetMenuBar()->EditorBar();
  auto tipOf = [bar](QAction* action) {
    QWidget* widget = bar->widgetForAction(action);
    return action->property("nerloPopup").toBool() && widget ? widget->toolTip() : action->toolTip();
  };
  QAction* button = MenuBar::FindButton(bar, command);
  QVERIFY(button);
  QCOMPARE(tipOf(button), tip);
  QStringList untitled;
  for (QAction* action : bar->actions())
    if (!action->isSeparator() && tipOf(action).isEmpty())
      untitled << QString::number(action->data().toInt());
  QVERIFY2(untitled.isEmpty(), qPrintable(untitled.join(',')));
}

void MainFrameTest::menusShowKeys_data() {
  QTest::addColumn<int>("menu");  // 0 tree Memo, 1 tree Tool, 2 editor Edit, 3 editor Tool
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("key");
  QTest::newRow("rename") << 0 << kCmdRename << QStringLiteral("F2");
  QTest::newRow("delete") << 0 << kCmdDelete << QStringLiteral("Del");
  QTest::newRow("quick filter") << 0 << kCmdQuickFilter << QStringLiteral("Ctrl+G");
  QTest::newRow("live filter") << 0 << kCmdLiveFilter << QStringLiteral("Ctrl+K");
  QTest::newRow("exit from the tree") << 1 << kCmdExit << QStringLiteral("Ctrl+Q");
  QTest::newRow("options, no key") << 1 << kCmdOptions << QString();
  QTest::newRow("select all") << 2 << kCmdSelectAll << QStringLiteral("Ctrl+A");
  QTest::newRow("find previous") << 2 << kCmdFindPrev << QStringLiteral("Shift+F3");
  QTest::newRow("exit from the editor") << 3 << kCmdExit << QStringLiteral("Ctrl+Q");
  // Keys the panes take themselves.
  QTest::newRow("cut in the tree") << 0 << kCmdCut << QStringLiteral("Ctrl+X");
  QTest::newRow("copy in the tree") << 0 << kCmdCopy << QStringLiteral("Ctrl+C");
  QTest::newRow("paste in the tree") << 0 << kCmdPaste << QStringLiteral("Ctrl+V");
  QTest::newRow("cut in the editor") << 2 << kCmdCut << QStringLiteral("Ctrl+X");
  QTest::newRow("paste in the editor") << 2 << kCmdPaste << QStringLiteral("Ctrl+V");
}

// Menu items show the key that gives their command in that pane.
void MainFrameTest::menusShowKeys() {
  QFETCH(int, menu);
  QFETCH(int, command);
  QFETCH(QString, key);
  Start();
  MenuBar* bar = frame_->GetMenuBar();
  QMenu* menus[] = {bar->GetTreeMemoMenu(), bar->GetTreeToolMenu(), bar->GetEditorEditMenu(),
                    bar->GetEditorToolMenu()};
  QAction* item = FindMenuCommand(menus[menu], command);
  QVERIFY(item);
  QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), key);
  // Shown beside the item, not as a key of the whole window.
  if (!key.isEmpty()) QCOMPARE(item->shortcutContext(), Qt::WidgetShortcut);
}

void MainFrameTest::dividerFollowsTheDrag_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("inPreview");  // the keyboard in the text beside the tree
  QTest::newRow("stacked") << QSize(480, 640) << false;
  QTest::newRow("side by side") << QSize(640, 480) << false;
  QTest::newRow("stacked, from the preview") << QSize(480, 640) << true;
  QTest::newRow("side by side, from the preview") << QSize(640, 480) << true;
}

// The divider is a visible handle over the gap with a resize pointer; the
// panes follow it while it is dragged, and it stays inside the window when
// the window shrinks.
void MainFrameTest::dividerFollowsTheDrag() {
  QFETCH(QSize, size);
  QFETCH(bool, inPreview);
  Start(QString(), size);
  QWidget* client = frame_->Client();
  QWidget* divider = frame_->Divider();
  if (inPreview) {
    // A click into the text beside the tree makes the editor the active
    // pane without a new layout; the divider still moves both panes.
    Editor()->ActiveWindow()->setFocus();
    QTRY_COMPARE(frame_->ActivePane(), kPaneEditor);
    QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  }
  const bool stacked = frame_->Geometry().stacked;
  QVERIFY(divider->isVisible());
  QCOMPARE(divider->cursor().shape(), stacked ? Qt::SplitVCursor : Qt::SplitHCursor);
  const QRect& tree = frame_->Geometry().tree;
  QCOMPARE(stacked ? divider->y() : divider->x(), (stacked ? tree.height() : tree.width()));
  QCOMPARE(stacked ? divider->height() : divider->width(), PaneGap());

  auto at = [stacked](int along) { return stacked ? QPoint(60, along) : QPoint(along, 60); };
  auto treeExtent = [this, stacked] {
    return stacked ? frame_->Geometry().tree.height() : frame_->Geometry().tree.width();
  };
  // Grabbed on the handle itself, as a pointer does.
  QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(2, 2));
  QVERIFY(frame_->IsDragging());
  QMouseEvent move(QEvent::MouseMove, QPointF(at(150)), client->mapToGlobal(QPointF(at(150))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(client, &move);
  QVERIFY(frame_->IsDragging());
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QVERIFY(frame_->GetSelectView()->isVisible());
  QCOMPARE(treeExtent(), 150);
  QCOMPARE(frame_->GetSelectView()->geometry(), frame_->Geometry().tree);
  QCOMPARE(stacked ? divider->y() : divider->x(), 150);
  QTest::mouseRelease(client, Qt::LeftButton, {}, at(170));
  QVERIFY(!frame_->IsDragging());
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QVERIFY(frame_->GetSelectView()->isVisible());
  QCOMPARE(treeExtent(), 170);
  QCOMPARE(frame_->Split(), 170);
  if (inPreview) return;

  // Back in tree-only layout there is no handle.
  QVERIFY(frame_->OnCommand(kCmdTwoPane));
  QVERIFY(!divider->isVisible());
  QVERIFY(frame_->OnCommand(kCmdTwoPane));
  QVERIFY(divider->isVisible());

  // A window made smaller keeps the handle inside it.
  frame_->resize(kMinimumWindowSize);
  QTRY_COMPARE(client->size(), kMinimumWindowSize);
  QVERIFY(divider->isVisible());
  QVERIFY2(client->rect().contains(divider->geometry()),
           qPrintable(QStringLiteral("%1,%2 %3x%4")
                          .arg(divider->x())
                          .arg(divider->y())
                          .arg(divider->width())
                          .arg(divider->height())));
}

// The window cannot be made so small that the panes vanish.
void MainFrameTest::minimumWindowSize() {
  Start();
  frame_->resize(60, 40);
  QCOMPARE(frame_->size(), kMinimumWindowSize);
  QVERIFY(frame_->minimumSize() == kMinimumWindowSize);
  QTRY_VERIFY(!frame_->Geometry().tree.isEmpty());
  QVERIFY(!frame_->Geometry().editor.isEmpty());
}

void MainFrameTest::openAndCloseInTwoPanes() {
  Start();
  frame_->OpenNote(kNote, 0);
  // A preview beside the tree.
  QCOMPARE(frame_->ActivePane(), kPaneTree);
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QVERIFY(Editor()->ActiveWindow()->toPlainText().startsWith(QStringLiteral("Alpha")));
  QCOMPARE(frame_->windowTitle(), QStringLiteral("Alpha"));
  frame_->OpenNote(kNote, kOpenNoteForce);
  QCOMPARE(frame_->CurrentLayout(), kLayoutEditorOnly);
  QVERIFY(!frame_->GetMenuBar()->TreeBarVisible());
  QVERIFY(frame_->CloseNote(true));
  QCOMPARE(frame_->ActivePane(), kPaneTree);
  QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
  QVERIFY(frame_->GetMenuBar()->TreeBarVisible());
  QCOMPARE(frame_->windowTitle(), QStringLiteral("Nerlo"));
}

void MainFrameTest::titleResetWhenNoteIsDeleted() {
  Start();
  QVERIFY(frame_->GetSelectView()->ShowItemByPath(u"Alpha.txt", true, false));
  QCOMPARE(frame_->windowTitle(), QStringLiteral("Alpha"));
  answers_ << IDOK;
  QVERIFY(frame_->OnCommand(kCmdDelete));
  QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("root/Alpha.txt"))));
  QCOMPARE(frame_->windowTitle(), QStringLiteral("Nerlo"));
}

// Tool > Wrap Text shows the other text area; the keyboard focus goes with
// it, so typing goes on into the note.
void MainFrameTest::wrapKeepsTypingInTheText() {
  Start();
  frame_->OpenNote(kNote, kOpenNoteForce);
  frame_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
  EditWindow* before = Editor()->ActiveWindow();
  before->setFocus();
  before->moveCursor(QTextCursor::End);
  QVERIFY(frame_->OnCommand(kCmdWrapText));
  EditWindow* after = Editor()->ActiveWindow();
  QVERIFY(after != before);
  QTRY_VERIFY(after->hasFocus());
  for (char c : {'x', 'y', 'z'}) QTest::keyClick(frame_->windowHandle(), c);
  QVERIFY(after->toPlainText().contains(QStringLiteral("xyz")));
}

void MainFrameTest::saveFollowsTheEditor() {
  Start();
  QAction* save = MenuBar::FindButton(frame_->GetMenuBar()->EditorBar(), kCmdSave);
  QVERIFY(!save->isEnabled());
  frame_->OpenNote(kNote, kOpenNoteForce);
  // Below the headline, so that the file keeps its name.
  Editor()->ActiveWindow()->moveCursor(QTextCursor::End);
  Editor()->ActiveWindow()->insertPlainText(QStringLiteral("more "));
  QTRY_VERIFY(save->isEnabled());
  QVERIFY(frame_->OnCommand(kCmdSave));
  QFile note(dir_->filePath(QStringLiteral("root/Alpha.txt")));
  QVERIFY(note.open(QIODevice::ReadOnly));
  QVERIFY(note.readAll().contains("more "));
}

void MainFrameTest::exitWritesSettings() {
  Start();
  QVERIFY(frame_->OnCommand(kCmdWrapText));
  QAction* wrap = FindMenuCommand(frame_->GetMenuBar()->GetEditorToolMenu(), kCmdWrapText);
  QVERIFY(!wrap->isChecked());
  QVERIFY(frame_->close());
  QVERIFY(frame_->QuitRequested());
  QCOMPARE(frame_->ExitCode(), 0);
  const QString reg = Registry();
  QVERIFY2(reg.contains(QStringLiteral("\"WrapText\"=dword:00000000")), qPrintable(reg));
  QVERIFY(reg.contains(QStringLiteral("\"WinSize2\"=\"0,0,")));
  QVERIFY(reg.contains(QStringLiteral(",160\"")));
  // All settings went out, also those the registry did not have before.
  QVERIFY(reg.contains(QStringLiteral("\"UseTwoPane\"=dword:00000001")));
  QVERIFY(reg.contains(QStringLiteral("\"DateFormat1\"")));
  QVERIFY(boxes_.isEmpty());
}

void MainFrameTest::exitCancelled() {
  Start();
  frame_->OpenNote(kNote, kOpenNoteForce);
  Editor()->ActiveWindow()->insertPlainText(QStringLiteral("changed "));
  answers_ << IDCANCEL;
  QVERIFY(!frame_->close());
  QVERIFY(frame_->isVisible());
  QCOMPARE(boxes_, QStringList{QStringLiteral("Memo has been modified. Save changes?")});
  QVERIFY(!Registry().contains(QStringLiteral("WinSize2")));
  answers_ << IDNO;
  QVERIFY(frame_->close());
  QFile note(dir_->filePath(QStringLiteral("root/Alpha.txt")));
  QVERIFY(note.open(QIODevice::ReadOnly));
  QVERIFY(!note.readAll().contains("changed "));
}

QTEST_MAIN(MainFrameTest)
#include "tst_mainframe.moc"
