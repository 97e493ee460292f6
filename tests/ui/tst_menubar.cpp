// The two menu bars: buttons, popups and their start states, the enabling
// rules, the find buttons, the tap-and-hold menus, the input-panel rule and
// the hardware buttons.
#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/MenuBarImages.h"
#include "ui/ModalMessageBox.h"
#include "ui/SipState.h"

using Ids = QList<int>;
// Q_DECLARE_METATYPE registers the list type with Qt's meta-type system, which the addColumn and
// QFETCH calls below use to carry id lists in test rows. It has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Ids)

namespace {

// Command ids of a bar or menu in order, -1 for a separator.
Ids Commands(const QList<QAction*>& actions) {
  Ids ids;
  for (QAction* a : actions) ids << (a->isSeparator() ? -1 : CommandOf(a));
  return ids;
}

// Every action of both bars and all popups with its enabled state.
QMap<QAction*, bool> EnabledStates(const MenuBar& bar) {
  // Keyed by action pointer, so an action added to two of these widgets counts once when two
  // snapshots are compared.
  QMap<QAction*, bool> states;
  for (QToolBar* b : {bar.TreeBar(), bar.EditorBar()})
    for (QAction* a : b->actions()) states[a] = a->isEnabled();
  for (QMenu* m : {bar.GetTreeMemoMenu(), bar.GetBookmarkMenu(), bar.GetTreeToolMenu(),
                   bar.GetEditorEditMenu(), bar.GetEditorToolMenu()})
    for (QAction* a : m->actions()) states[a] = a->isEnabled();
  return states;
}

}  // namespace

// Qt Test runs the private slots in declaration order, each test once per row of its _data slot.
// init() and cleanup() surround every row, so each row gets a new window and bar, while
// initTestCase() runs once before them all.
class MenuBarTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void bars_data();
  void bars();
  void textsAndTips();
  void popups_data();
  void popups();
  void menuCommandsReported();
  void enableCommand_data();
  void enableCommand();
  void findButtonsOnBothBars();
  void showBars();
  void treeContextMenu_data();
  void treeContextMenu();
  void editorContextMenu();
  void sipRule();
  void sipRaiseWhenUp();
  void hotKeys();
  void images();
  void imagesAtEveryScale_data();
  void imagesAtEveryScale();
  void imagesInThePaletteInk();

 private:
  // Holds the registry file named in initTestCase(); the directory is removed with the test
  // object.
  QTemporaryDir dir_;
  // Declared ahead of bar_, so on destruction the bar goes first, the same order cleanup() uses.
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<MenuBar> bar_;
};

void MenuBarTest::initTestCase() {
  QVERIFY(dir_.isValid());
  // Set once here, ahead of the first init(), because init() already touches the settings object.
  qputenv("NERLO_REGISTRY", dir_.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
  MessageTable::Instance().Reset();
}

void MenuBarTest::init() {
  // Property and SipState are shared by the whole process and some tests write to them (extApp1,
  // sipSizeDelta, appButton, the panel state). Resetting them here keeps one row's values out of
  // the next.
  Property::Instance() = Property();
  SipState::Instance().ResetForTesting();
  window_ = std::make_unique<QWidget>();
  window_->resize(240, 320);
  bar_ = std::make_unique<MenuBar>();
  bar_->Create(window_.get());
}

void MenuBarTest::cleanup() {
  // The bar was created on the window, so it is released while the window still exists.
  bar_.reset();
  window_.reset();
  // The modal flag outlives the bar and window, so it is cleared here whatever the test left
  // behind.
  SetModalFlag(false);
}

void MenuBarTest::bars_data() {
  QTest::addColumn<bool>("tree");
  QTest::addColumn<Ids>("commands");
  // The ids expected to be disabled at start; every other button of the bar must then be enabled.
  QTest::addColumn<Ids>("disabled");
  QTest::newRow("tree") << true
                        << Ids{40019, 40007, 40077, 40013, -1, 40062, 40064, 40063, -1, 40078}
                        << Ids{40064, 40063};
  // The closing -1 is part of the expectation: the editor bar ends in a separator.
  QTest::newRow("editor") << false
                          << Ids{40022, 40044, 40007, 40060, -1, 40053, 40054, -1, 40064, 40063, -1}
                          << Ids{40064, 40063};
}

void MenuBarTest::bars() {
  QFETCH(bool, tree);
  QFETCH(Ids, commands);
  QFETCH(Ids, disabled);
  QToolBar* bar = tree ? bar_->TreeBar() : bar_->EditorBar();
  QCOMPARE(Commands(bar->actions()), commands);
  for (QAction* a : bar->actions())
    if (!a->isSeparator()) QCOMPARE(a->isEnabled(), !disabled.contains(CommandOf(a)));
  // The tree bar is the one shown at start.
  QCOMPARE(bar->isHidden(), !tree);
}

void MenuBarTest::textsAndTips() {
  // The buttons with a text are looked up as widgets whose object name is "c" plus the id, such as
  // c40007; the others are reached as actions through FindButton.
  auto button = [](QToolBar* bar, int id) {
    return bar->findChild<QToolButton*>(QStringLiteral("c%1").arg(id));
  };
  // 40007 is on both bars, reading "Memo" here and "Edit" on the editor bar, so the lookup must
  // start from the right bar.
  QCOMPARE(button(bar_->TreeBar(), 40007)->text(), QStringLiteral("Memo"));
  QCOMPARE(button(bar_->TreeBar(), 40013)->text(), QStringLiteral("Tool"));
  QCOMPARE(MenuBar::FindButton(bar_->TreeBar(), 40019)->toolTip(), QStringLiteral("New Memo"));
  QCOMPARE(MenuBar::FindButton(bar_->EditorBar(), 40022)->toolTip(),
           QStringLiteral("Return to list"));
  QCOMPARE(MenuBar::FindButton(bar_->EditorBar(), 40044)->toolTip(), QStringLiteral("Save"));
  QCOMPARE(MenuBar::FindButton(bar_->EditorBar(), 40053)->toolTip(),
           QStringLiteral("Insert date1"));
  QCOMPARE(MenuBar::FindButton(bar_->EditorBar(), 40054)->toolTip(),
           QStringLiteral("Insert date2"));
  bar_->ShowEditorBar();
  QCOMPARE(button(bar_->EditorBar(), 40007)->text(), QStringLiteral("Edit"));
  QCOMPARE(button(bar_->EditorBar(), 40060)->text(), QStringLiteral("Tool"));
}

void MenuBarTest::popups_data() {
  // An index into the menus array in popups(); the two orders must be kept in step.
  QTest::addColumn<int>("which");
  QTest::addColumn<Ids>("commands");
  // A sample of the item texts, in no particular order; the commands column is what fixes order
  // and completeness.
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("tree Memo") << 0
                             << Ids{40035, 40043, 40041, 40042, -1,    40065, 40030, -1,   40062,
                                    40063, 40064, -1,    40069, 40079, -1,    40024, 40025}
                             << QStringList{"NewFolder", "Live filter", "Encrypt", "Decrypt"};
  QTest::newRow("bookmarks") << 1 << Ids{40074, 40075, -1}
                             << QStringList{"Add bookmark", "Edit bookmark"};
  QTest::newRow("tree Tool") << 2 << Ids{40003, -1, 40023, 40031, 40070, 40036}
                             << QStringList{"Exit", "About", "ForgetPass"};
  QTest::newRow("editor Edit") << 3 << Ids{40043, 40041, 40042, -1, 40058, -1, 40062, 40063, 40064}
                               << QStringList{"Cut", "Select All", "Find Prev"};
  QTest::newRow("editor Tool") << 4 << Ids{40059, -1, 40023, 40003}
                               << QStringList{"Wrap Text", "About", "Exit"};
}

void MenuBarTest::popups() {
  QFETCH(int, which);
  QFETCH(Ids, commands);
  QFETCH(QStringList, texts);
  QMenu* menus[] = {bar_->GetTreeMemoMenu(), bar_->GetBookmarkMenu(), bar_->GetTreeToolMenu(),
                    bar_->GetEditorEditMenu(), bar_->GetEditorToolMenu()};
  QMenu* menu = menus[which];
  QCOMPARE(Commands(menu->actions()), commands);
  QStringList shown;
  for (QAction* a : menu->actions()) shown << a->text();
  // The list lookup compares whole strings, so an item text with a mnemonic mark or a shortcut
  // added would not match.
  for (const QString& t : texts) QVERIFY2(shown.contains(t), qPrintable(t));
  // Only the wrap item is checked.
  for (QAction* a : menu->actions()) QCOMPARE(a->isChecked(), CommandOf(a) == 40059);
}

// A popup item and the buttons of both bars report through the same signal, in the order
// triggered. The editor bar's button reports although that bar is still hidden.
void MenuBarTest::menuCommandsReported() {
  QList<int> seen;
  connect(bar_.get(), &MenuBar::command, this, [&](int id) { seen << id; });
  FindMenuCommand(bar_->GetTreeToolMenu(), 40023)->trigger();
  MenuBar::FindButton(bar_->TreeBar(), 40019)->trigger();
  MenuBar::FindButton(bar_->EditorBar(), 40053)->trigger();
  QCOMPARE(seen, (QList<int>{40023, 40019, 40053}));
}

void MenuBarTest::enableCommand_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("changed");  // how many controls the id reaches
  QTest::addColumn<QString>("where");
  QTest::newRow("40019 New") << 40019 << 1 << "treeBar";
  // 40041, 40042 and 40043 are also in the editor's Edit popup. The count of 1 and the owner
  // "treeMemo" say that a single action changes, and that it belongs to the tree's Memo popup.
  for (int id : {40024, 40025, 40030, 40035, 40041, 40042, 40043, 40065, 40069})
    QTest::newRow(qPrintable(QString::number(id))) << id << 1 << "treeMemo";
  QTest::newRow("40044 Save") << 40044 << 1 << "editorBar";
  // These ids do sit on bars or popups, yet EnableCommand must leave them as they are. With 0
  // changes the owner is not looked at, hence the empty name.
  QTest::newRow("40062 Find: nothing") << 40062 << 0 << "";
  QTest::newRow("40063 Find next: nothing") << 40063 << 0 << "";
  QTest::newRow("40003 Exit: nothing") << 40003 << 0 << "";
}

void MenuBarTest::enableCommand() {
  QFETCH(int, command);
  QFETCH(int, changed);
  QFETCH(QString, where);
  // Comparing full snapshots from before and after also catches a change to an unrelated control,
  // which looking at the one action would miss.
  const QMap<QAction*, bool> before = EnabledStates(*bar_);
  bar_->EnableCommand(command, false);
  const QMap<QAction*, bool> after = EnabledStates(*bar_);
  QList<QAction*> diff;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (after[it.key()] != it.value()) diff << it.key();
  QCOMPARE(diff.size(), changed);
  if (changed) {
    QAction* a = diff.first();
    QCOMPARE(CommandOf(a), command);
    // A name other than "treeMemo" or "treeBar" falls through to the editor bar.
    QObject* owner = where == "treeMemo"  ? static_cast<QObject*>(bar_->GetTreeMemoMenu())
                     : where == "treeBar" ? static_cast<QObject*>(bar_->TreeBar())
                                          : static_cast<QObject*>(bar_->EditorBar());
    // An action knows the widgets it was added to, which tells apart actions that carry the same
    // command id.
    QVERIFY(a->associatedObjects().contains(owner));
    bar_->EnableCommand(command, true);
    QVERIFY(a->isEnabled());
  }
}

// Find next and Find prev start disabled on both bars, and EnableCommand does not change 40063, so
// they have a call of their own that must reach both bars.
void MenuBarTest::findButtonsOnBothBars() {
  bar_->EnableFindButtons();
  for (QToolBar* bar : {bar_->TreeBar(), bar_->EditorBar()}) {
    QVERIFY(MenuBar::FindButton(bar, 40063)->isEnabled());
    QVERIFY(MenuBar::FindButton(bar, 40064)->isEnabled());
  }
}

void MenuBarTest::showBars() {
  bar_->ShowEditorBar();
  QVERIFY(bar_->TreeBar()->isHidden());
  QVERIFY(!bar_->EditorBar()->isHidden());
  bar_->ShowTreeBar();
  QVERIFY(!bar_->TreeBar()->isHidden());
  QVERIFY(bar_->EditorBar()->isHidden());
  bar_->SetTwoPaneButton(true);
  QVERIFY(MenuBar::FindButton(bar_->TreeBar(), 40078)->isChecked());
  bar_->SetTwoPaneButton(false);
  QVERIFY(!MenuBar::FindButton(bar_->TreeBar(), 40078)->isChecked());
}

void MenuBarTest::treeContextMenu_data() {
  // The menu with no open entries added. Index 4 is 40024, "Encrypt", which is why rows expecting
  // this list give that text for row4.
  const Ids base{40043, 40041, 40042, -1,    40024, 40025, -1, 40062,
                 -1,    40035, -1,    40030, 40065, -1,    107};
  // Inserts the extra ids at a position, keeping their order: with(4, {108, -1}) gives 40043,
  // 40041, 40042, -1, 108, -1, 40024 and so on.
  auto with = [&](int at, Ids extra) {
    Ids ids = base;
    for (int i = 0; i < extra.size(); ++i) ids.insert(at + i, extra[i]);
    return ids;
  };
  QTest::addColumn<unsigned>("flags");
  QTest::addColumn<QString>("extApp1");
  QTest::addColumn<QString>("extApp2");
  QTest::addColumn<Ids>("commands");
  QTest::addColumn<QString>("row4");
  QTest::newRow("folder") << 1u << ""
                          << "" << with(4, {108, -1}) << "Open by Explorer";
  QTest::newRow("folder ignores the applications")
      << (1u | 8u) << "/usr/bin/gedit"
      << "" << with(4, {108, -1}) << "Open by Explorer";
  QTest::newRow("file with ExtApp1") << (2u | 8u) << "/usr/bin/gedit"
                                     << "" << with(4, {109, -1}) << "Application1:";
  // For a file, 108 reads "Open by association"; for a folder the same id reads "Open by
  // Explorer". With both applications set, 109 and 110 follow it.
  QTest::newRow("file, all three") << (2u | 4u | 8u) << "/a"
                                   << "/b" << with(4, {108, 109, 110, -1}) << "Open by association";
  QTest::newRow("plain file") << 2u << ""
                              << "" << base << "Encrypt";
  // Without bit 8 a file gets the plain menu, even with bit 4 and an application set.
  QTest::newRow("file not for the applications") << (2u | 4u) << "/usr/bin/gedit"
                                                 << "" << base << "Encrypt";
  // The reverse case: bit 8 is set but both application paths are empty, so nothing is added.
  QTest::newRow("file, nothing extra") << (2u | 8u) << ""
                                       << "" << base << "Encrypt";
}

void MenuBarTest::treeContextMenu() {
  QFETCH(unsigned, flags);
  QFETCH(QString, extApp1);
  QFETCH(QString, extApp2);
  QFETCH(Ids, commands);
  QFETCH(QString, row4);
  // The builder is static and is passed only the flags, so the application paths have to be in
  // Property before it is called.
  Property::Instance().extApp1 = extApp1.toStdU16String();
  Property::Instance().extApp2 = extApp2.toStdU16String();
  std::unique_ptr<QMenu> menu(MenuBar::BuildTreeContextMenu(flags));
  QCOMPARE(Commands(menu->actions()), commands);
  QCOMPARE(menu->actions().at(4)->text(), row4);
}

void MenuBarTest::editorContextMenu() {
  std::unique_ptr<QMenu> menu(MenuBar::BuildEditorContextMenu());
  QCOMPARE(Commands(menu->actions()), (Ids{40043, 40041, 40042, -1, 40053, 40054}));
  QCOMPARE(menu->actions().at(4)->text(), QStringLiteral("Insert date1"));
}

void MenuBarTest::sipRule() {
  const QRect client(0, 0, 240, 320);
  QRect down = client;
  bar_->ShrinkToFreeArea(&down);
  // The area gives up one pixel less than the bar's height: a bar 26 high would leave 320 - 25 =
  // 295.
  QCOMPARE(down.height(), 320 - (bar_->BarHeight() - 1));

  Property::Instance().sipSizeDelta = 16;
  SipState::Instance().SetForTesting(true, true, 80);
  QRect up = client;
  bar_->ShrinkToFreeArea(&up);
  // Relative to the area with the panel down, the bottom edge rises by the panel height plus
  // sipSizeDelta: 80 + 16 = 96.
  QCOMPARE(down.bottom() - up.bottom(), 96);

  // A panel whose state cannot be read counts as down.
  SipState::Instance().SetForTesting(false, true, 80);
  QRect unknown = client;
  bar_->ShrinkToFreeArea(&unknown);
  QCOMPARE(unknown, down);
}

void MenuBarTest::sipRaiseWhenUp() {
  SipState::Instance().SetForTesting(true, true, 80);
  // Raising a panel that is already up succeeds and leaves it up with its height unchanged.
  QVERIFY(SetSipVisible(true));
  SipInfo info;
  QVERIFY(GetSipInfo(&info));
  QVERIFY(info.on);
  QCOMPARE(info.panel.height(), 80);
  QVERIFY(SetSipVisible(false));
  QVERIFY(GetSipInfo(&info));
  QVERIFY(!info.on);
  // A desktop has no panel: raising it succeeds and changes nothing.
  SipState::Instance().ResetForTesting();
  QVERIFY(SetSipVisible(true));
  QVERIFY(GetSipInfo(&info));
  QVERIFY(!info.on);
  SipState::Instance().SetForTesting(false, false, 80);
  // With an unreadable state both the change and the query report failure, unlike the desktop case
  // above, where both succeed.
  QVERIFY(!SetSipVisible(true));
  QVERIFY(!GetSipInfo(&info));
}

void MenuBarTest::hotKeys() {
  // Entries 1 and 4, counted from 0, are non-zero, and the registered ids are 193 plus the index:
  // 194 and 197.
  Property::Instance().appButton = {0, 1, 0, 0, 1};
  QList<int> pressed;
  QVERIFY(bar_->TakeOverAppButtons(window_.get(), [&](int id) { pressed << id; }));
  QCOMPARE(bar_->RegisteredHotKeys(), (std::vector<int>{194, 197}));

  window_->show();
  // Qt matches shortcuts against the active window, so the key clicks must wait until the window
  // is both exposed and active.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  // Ctrl+Alt+2 stands for the second button, which was taken over and reports 194. Ctrl+Alt+1
  // belongs to an entry left at 0 and must report nothing.
  QTest::keyClick(window_->windowHandle(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(window_->windowHandle(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  QCOMPARE(pressed, (QList<int>{194}));

  // While a box is up the buttons do nothing.
  {
    ModalScope modal;
    QTest::keyClick(window_->windowHandle(), Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
  }
  QCOMPARE(pressed, (QList<int>{194}));
  // The same key now reports 197, which shows that its silence above came from the modal flag and
  // not from a missing registration.
  QTest::keyClick(window_->windowHandle(), Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
  QCOMPARE(pressed, (QList<int>{194, 197}));
}

void MenuBarTest::images() {
  for (int i = 0; i < kMenuBarImageCount; ++i) {
    const QImage image = RenderMenuBarImage(i, 16).toImage();
    QVERIFY2(!image.isNull(), qPrintable(QString::number(i)));
    // Something was drawn.
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
    // More than 10 of the 256 pixels must be at least partly opaque, so a stray dot does not pass
    // as an image.
    QVERIFY2(opaque > 10, qPrintable(QString::number(i)));
    QVERIFY(!MenuBarImage(i).isNull());
  }
  // An index that has no image gives a null pixmap.
  QVERIFY(RenderMenuBarImage(12, 16).isNull());
  // The program's icon has something drawn at each size.
  const QIcon program = ProgramIcon();
  for (int size : {16, 48, 256}) {
    // The ratio of 1.0 is passed explicitly so that the pixmap has exactly the requested size on
    // any screen.
    const QImage image = program.pixmap(QSize(size, size), 1.0).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 0);
  }
}

void MenuBarTest::imagesAtEveryScale_data() {
  QTest::addColumn<double>("ratio");
  QTest::newRow("1x") << 1.0;
  QTest::newRow("2x") << 2.0;
  QTest::newRow("3x") << 3.0;
}

// At each device pixel ratio the image is drawn at the screen's pixel size,
// not an enlarged small one.
void MenuBarTest::imagesAtEveryScale() {
  QFETCH(double, ratio);
  // The size in device pixels: a 16 pixel image at ratio 2 must come back as 32 by 32.
  const int device = qRound(16 * ratio);
  const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  for (int i = 0; i < kMenuBarImageCount; ++i) {
    const QPixmap pixmap = MenuBarImage(i).pixmap(QSize(16, 16), ratio);
    QCOMPARE(pixmap.size(), QSize(device, device));
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    // Both images are converted to one format first, because QImage equality also compares the
    // format.
    QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(1.0);
    // Drawn directly at the device size in the palette's ink; an enlarged 16 pixel image would
    // differ from it in its pixels.
    QImage wanted = RenderMenuBarImage(i, device, ink).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(drawn == wanted, qPrintable(QString::number(i)));
  }
}

// The lines take the palette's text colour: light on a dark palette.
void MenuBarTest::imagesInThePaletteInk() {
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // later tests.
  const QPalette before = QGuiApplication::palette();
  for (const QColor& ink : {QColor(Qt::white), QColor(20, 20, 20)}) {
    QPalette palette = before;
    palette.setColor(QPalette::Active, QPalette::ButtonText, ink);
    QGuiApplication::setPalette(palette);
    // The icon is requested after the palette has been set, so each pass sees its own ink.
    const QImage image = MenuBarImage(9).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(
        QImage::Format_ARGB32);  // find: lines only
    // A pixel counts as inked when its grey value is within 40 of the ink's lightness: above 215
    // for white, below 60 for the dark ink of 20.
    int inked = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb px = image.pixel(x, y);
        // Faint pixels, such as the soft edges of a line, are left out of both counts.
        if (qAlpha(px) < 160) continue;
        (qAbs(qGray(px) - ink.lightness()) < 40 ? inked : other)++;
      }
    // No solid pixel may have another shade; the failure text gives the ink and both counts.
    QVERIFY2(inked > 5 && other == 0,
             qPrintable(QStringLiteral("%1: %2 %3").arg(ink.name()).arg(inked).arg(other)));
  }
  QGuiApplication::setPalette(before);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
