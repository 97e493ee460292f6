/*
 * Builds the tree's and the editor's toolbars with their popup menus, and the tap-and-hold menus,
 * from tables of rows. Each action carries its command number as data; a choice on a bar or in one
 * of its popups leaves through the one signal command(id), and later calls find buttons and items
 * again by that number. Create has to run first, since it makes the bars and popups that the other
 * methods show, enable, label and measure. The container owns those widgets, and switching panes
 * only hides one bar and shows the other.
 */
#include "ui/MenuBar.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "ui/CommandIds.h"
#include "ui/MenuBarImages.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui/SipState.h"

namespace {

QIcon BarImage(int index) { return MenuBarImage(index); }

// The tooltip of each bar button before its key is added: the text of the
// message of that command on that bar.
struct ButtonTip {
  // A message number of 0 means the table has no tip for the command on that bar.
  int command;
  int treeMessage;
  int editorMessage;
};
constexpr ButtonTip kButtonTips[] = {
    {kCmdNewMemo, kMsgNewMemo, 0},
    {kCmdMemoMenu, kMsgMemoMenu, kMsgEditMenu},
    {kCmdBookmarkMenu, kMsgBookmarks, 0},
    {kCmdTreeToolMenu, kMsgToolMenu, 0},
    {kCmdEditorToolMenu, 0, kMsgToolMenu},
    {kCmdFind, kMsgMenuFind, 0},
    {kCmdFindPrev, kMsgMenuFindPrev, kMsgMenuFindPrev},
    {kCmdFindNext, kMsgMenuFindNext, kMsgMenuFindNext},
    {kCmdTwoPane, kMsgTwoPanes, 0},
    {kCmdReturnList, 0, kMsgReturnToList},
    {kCmdSave, 0, kMsgSave},
    {kCmdInsertDate1, 0, kMsgInsertDate1},
    {kCmdInsertDate2, 0, kMsgInsertDate2},
};

// Returns 0 for a command without a tip on the given bar, which makes ShowShortcuts skip it.
// kCmdMemoMenu stands on both bars and gives kMsgMemoMenu for the tree but kMsgEditMenu for the
// editor.
int TipMessage(int command, bool editorBar) {
  for (const ButtonTip& tip : kButtonTips)
    if (tip.command == command) return editorBar ? tip.editorMessage : tip.treeMessage;
  return 0;
}

// A popup button is a widget on the bar; an image button is the action itself.
// The button's accessible name is the command's own text (a button with
// only an image shows none), its description the tooltip with the key.
void SetButtonTip(QToolBar* bar, QAction* action, const QString& name, const QString& tip) {
  QWidget* widget = bar->widgetForAction(action);
  // For a popup button the action is only the holder of a widget put on the bar, and a tooltip set
  // on it would not reach that widget. AddMenuButton marks such holders with this property.
  if (widget && action->property("nerloPopup").toBool())
    widget->setToolTip(tip);
  else
    action->setToolTip(tip);
  if (!widget) return;
  widget->setAccessibleName(name);
  widget->setAccessibleDescription(tip);
}

// Each popup of the two bars starts with one separator; the rows go in by
// position around it.
constexpr MenuRow kTreeMemoRows[] = {
    {0, kCmdNewFolder, 0, kMsgMenuNewFolder},
    {1, kCmdCut, 0, kMsgMenuCut},
    {2, kCmdCopy, 0, kMsgMenuCopy},
    {3, kCmdPaste, 0, kMsgMenuPaste},
    {4, -1, 0, 0},
    {5, kCmdRename, 0, kMsgMenuRename},
    {6, kCmdDelete, 0, kMsgMenuDelete},
    {7, -1, 0, 0},
    {8, kCmdFind, 0, kMsgMenuFind},
    {9, kCmdFindNext, 0, kMsgMenuFindNext},
    {10, kCmdFindPrev, 0, kMsgMenuFindPrev},
    {11, -1, 0, 0},
    {12, kCmdQuickFilter, 0, kMsgMenuQuickFilter},
    // The field above the tree (Ctrl+K); the menu names it for whoever
    // looks for it there.
    {13, kCmdLiveFilter, 0, kMsgFilterName},
    {15, kCmdEncrypt, 0, kMsgMenuEncrypt},
    {16, kCmdDecrypt, 0, kMsgMenuDecrypt},
};
// Position 1 is left out for the separator that is already there: Exit goes in at 0 and pushes it
// to 1, and the rows from 2 on are appended after it.
constexpr MenuRow kTreeToolRows[] = {
    {0, kCmdExit, 0, kMsgMenuExit},
    {2, kCmdAbout, 0, kMsgMenuAbout},
    {3, kCmdOptions, 0, kMsgMenuOptions},
    {4, kCmdVirtualFolder, 0, kMsgMenuVirtualFolder},
    {5, kCmdForgetPass, 0, kMsgMenuForgetPass},
};
// Both rows go in before the separator, which ends up last, at position 2.
constexpr MenuRow kBookmarkRows[] = {
    {0, kCmdAddBookmark, 0, kMsgMenuAddBookmark},
    {1, kCmdEditBookmark, 0, kMsgMenuEditBookmark},
};
// The separator comes to rest at the missing position 5, after Select All; row 3 makes a second
// one of its own.
constexpr MenuRow kEditorEditRows[] = {
    {0, kCmdCut, 0, kMsgMenuCut},
    {1, kCmdCopy, 0, kMsgMenuCopy},
    {2, kCmdPaste, 0, kMsgMenuPaste},
    {3, -1, 0, 0},
    {4, kCmdSelectAll, 0, kMsgMenuSelectAll},
    {6, kCmdFind, 0, kMsgMenuFind},
    {7, kCmdFindNext, 0, kMsgMenuFindNext},
    {8, kCmdFindPrev, 0, kMsgMenuFindPrev},
};
constexpr MenuRow kEditorToolRows[] = {
    {0, kCmdWrapText, kMenuChecked, kMsgMenuWrapText},
    {2, kCmdAbout, 0, kMsgMenuAbout},
    {3, kCmdExit, 0, kMsgMenuExit},
};

// The tree's tap-and-hold menu before the extras go in.
constexpr MenuRow kTreeContextRows[] = {
    {0, kCmdCut, 0, kMsgMenuCut},
    {1, kCmdCopy, 0, kMsgMenuCopy},
    {2, kCmdPaste, 0, kMsgMenuPaste},
    {3, -1, 0, 0},
    {4, kCmdEncrypt, 0, kMsgMenuEncrypt},
    {5, kCmdDecrypt, 0, kMsgMenuDecrypt},
    {6, -1, 0, 0},
    {7, kCmdFind, 0, kMsgMenuFind},
    {8, -1, 0, 0},
    {9, kCmdNewFolder, 0, kMsgMenuNewFolder},
    {10, -1, 0, 0},
    {11, kCmdDelete, 0, kMsgMenuDelete},
    {12, kCmdRename, 0, kMsgMenuRename},
    {13, -1, 0, 0},
    {14, kCmdJumpToOriginal, 0, kMsgMenuJumpToOriginal},
};
// The tap-and-hold menus start empty, without the separator of the bar popups, so their positions
// run from 0 without a gap.
constexpr MenuRow kEditorContextRows[] = {
    {0, kCmdCut, 0, kMsgMenuCut},
    {1, kCmdCopy, 0, kMsgMenuCopy},
    {2, kCmdPaste, 0, kMsgMenuPaste},
    {3, -1, 0, 0},
    {4, kCmdInsertDate1, 0, kMsgInsertDate1},
    {5, kCmdInsertDate2, 0, kMsgInsertDate2},
};

// Takes the table by reference so that the row count comes from its type and cannot differ from
// the array.
template <std::size_t N>
void Fill(QMenu* menu, const MenuRow (&rows)[N]) {
  MenuBar::FillMenu(menu, rows, static_cast<int>(N));
}

// Positions count separators too. One past the end gives a null `before`, and insertAction then
// appends, so rows must be listed in ascending order to land where their numbers say.
void InsertAt(QMenu* menu, int position, QAction* action) {
  const QList<QAction*> actions = menu->actions();
  QAction* before = (position >= 0 && position < actions.size()) ? actions[position] : nullptr;
  menu->insertAction(before, action);
}

// The menu is the action's parent and deletes it. The data set here is what CommandOf reads back;
// without it a choice would send no command.
QAction* MakeItem(QMenu* menu, int command, unsigned flags, int messageNumber) {
  auto* action = new QAction(ToQ(Msg(messageNumber)), menu);
  action->setData(command);
  if (flags & kMenuChecked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  return action;
}

// Carries no data, so CommandOf gives 0 for it.
QAction* MakeSeparator(QMenu* menu) {
  auto* action = new QAction(menu);
  action->setSeparator(true);
  return action;
}

// The separator has to be in place before Fill runs, because the gaps in the row positions count
// on it.
QMenu* PopupWithSeparator(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->addSeparator();
  return menu;
}

}  // namespace

// 0 stands for "no command": the result for a null action, one without data, or data that is not a
// number. No item may therefore use 0 as its command.
int CommandOf(const QAction* action) {
  if (!action) return 0;
  bool ok = false;
  int id = action->data().toInt(&ok);
  return ok ? id : 0;
}

// Looks at the menu's own items only, not inside submenus, and returns the first match or null.
QAction* FindMenuCommand(const QMenu* menu, int command) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && CommandOf(action) == command) return action;
  return nullptr;
}

MenuBar::MenuBar(QObject* parent) : QObject(parent) {}

MenuBar::~MenuBar() {
  // The bars and menus are children of the container and go with it.
}

// Rows go in one after the other, and each insertion shifts the items behind it, so the order of
// the table matters as much as its positions. A command of -1 makes a separator.
void MenuBar::FillMenu(QMenu* menu, const MenuRow* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const MenuRow& row = rows[i];
    InsertAt(menu, row.position,
             row.command == -1 ? MakeSeparator(menu)
                               : MakeItem(menu, row.command, row.flags, row.messageNumber));
  }
}

QToolBar* MenuBar::MakeBar(QWidget* container, const char* name) {
  auto* bar = new QToolBar(container);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(bar, &QToolBar::actionTriggered, this, [this](QAction* action) {
    // Popup buttons only open their menu; their menus report their items.
    int id = CommandOf(action);
    if (id != 0 && !action->menu() && action->property("nerloPopup").isNull()) emit command(id);
  });
  return bar;
}

// The action has no text, so the button shows its image alone; SetButtonTip later supplies the
// name that assistive technology reads.
QAction* MenuBar::AddImageButton(QToolBar* bar, int cmd, int image, bool enabled) {
  QAction* action = bar->addAction(BarImage(image), QString());
  action->setData(cmd);
  action->setEnabled(enabled);
  // Reached by Tab like any other button (a bar's buttons take no focus).
  if (QWidget* button = bar->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
  return action;
}

// With messageNumber 0 the button shows an icon instead of text, and the caller has to set that
// icon, as Create does for the bookmarks.
QToolButton* MenuBar::AddMenuButton(QToolBar* bar, int cmd, int messageNumber, QMenu* menu) {
  auto* button = new QToolButton(bar);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(menu);
  button->setToolButtonStyle(messageNumber ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  if (messageNumber) button->setText(ToQ(Msg(messageNumber)));
  // ShowEditorBar finds the button again by this name, for example "c40007" for kCmdMemoMenu. Both
  // bars have a button of that name, so the search must start from the right bar.
  button->setObjectName(QStringLiteral("c%1").arg(cmd));
  button->setFocusPolicy(Qt::TabFocus);
  QAction* holder = bar->addWidget(button);
  // The number goes on the holder as well, so that FindButton and ShowShortcuts treat popup
  // buttons like the others.
  holder->setData(cmd);
  holder->setProperty("nerloPopup", true);
  ConnectMenu(menu);
  return button;
}

// Call it once for each menu: a second connection would emit every command twice. The two
// tap-and-hold builders do not call it, so handling their choices is left to whoever opens those
// menus.
void MenuBar::ConnectMenu(QMenu* menu) {
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    if (int id = CommandOf(action)) emit command(id);
  });
}

// Call once, before the methods that work on the bars. The popups are made and filled first, then
// hung on their buttons; ShowShortcuts comes near the end because it walks the finished bars.
void MenuBar::Create(QWidget* container) {
  // Tree bar (resource 450).
  treeBar_ = MakeBar(container, "treeMenuBar");
  treeMemoMenu_ = PopupWithSeparator(container);
  bookmarkMenu_ = PopupWithSeparator(container);
  treeToolMenu_ = PopupWithSeparator(container);
  Fill(treeMemoMenu_, kTreeMemoRows);
  Fill(treeToolMenu_, kTreeToolRows);
  Fill(bookmarkMenu_, kBookmarkRows);

  QAction* newButton = AddImageButton(treeBar_, kCmdNewMemo, 2, true);
  newButton->setToolTip(ToQ(Msg(kMsgNewMemo)));
  AddMenuButton(treeBar_, kCmdMemoMenu, kMsgMemoMenu, treeMemoMenu_);
  QToolButton* bookmarks = AddMenuButton(treeBar_, kCmdBookmarkMenu, 0, bookmarkMenu_);
  bookmarks->setIcon(BarImage(11));
  AddMenuButton(treeBar_, kCmdTreeToolMenu, kMsgToolMenu, treeToolMenu_);
  treeBar_->addSeparator();
  AddImageButton(treeBar_, kCmdFind, 9, true);
  // Find previous and next start disabled on both bars until EnableFindButtons is called.
  AddImageButton(treeBar_, kCmdFindPrev, 7, false);
  AddImageButton(treeBar_, kCmdFindNext, 8, false);
  treeBar_->addSeparator();
  // Checkable so that it can show the layout in force; SetTwoPaneButton sets the state from
  // outside.
  QAction* twoPanes = AddImageButton(treeBar_, kCmdTwoPane, 6, true);
  twoPanes->setCheckable(true);

  // Editor bar (resource 460).
  editorBar_ = MakeBar(container, "editorMenuBar");
  editorEditMenu_ = PopupWithSeparator(container);
  editorToolMenu_ = PopupWithSeparator(container);
  Fill(editorEditMenu_, kEditorEditRows);
  Fill(editorToolMenu_, kEditorToolRows);

  AddImageButton(editorBar_, kCmdReturnList, 0, true)->setToolTip(ToQ(Msg(kMsgReturnToList)));
  AddImageButton(editorBar_, kCmdSave, 5, true)->setToolTip(ToQ(Msg(kMsgSave)));
  AddMenuButton(editorBar_, kCmdMemoMenu, kMsgEditMenu, editorEditMenu_);
  AddMenuButton(editorBar_, kCmdEditorToolMenu, kMsgToolMenu, editorToolMenu_);
  editorBar_->addSeparator();
  AddImageButton(editorBar_, kCmdInsertDate1, 3, true)->setToolTip(ToQ(Msg(kMsgInsertDate1)));
  AddImageButton(editorBar_, kCmdInsertDate2, 4, true)->setToolTip(ToQ(Msg(kMsgInsertDate2)));
  editorBar_->addSeparator();
  AddImageButton(editorBar_, kCmdFindPrev, 7, false);
  AddImageButton(editorBar_, kCmdFindNext, 8, false);
  editorBar_->addSeparator();

  // Every button has its tooltip; the frame adds the keys.
  ShowShortcuts(nullptr);

  treeBar_->show();
  editorBar_->hide();
}

// Returns the bar's action, not its widget: enabling or checking the action changes the button
// with it. A null bar gives null, so callers need no check of their own.
QAction* MenuBar::FindButton(const QToolBar* bar, int cmd) {
  if (!bar) return nullptr;
  for (QAction* action : bar->actions())
    if (!action->isSeparator() && CommandOf(action) == cmd) return action;
  return nullptr;
}

void MenuBar::ShowTreeBar() {
  if (editorBar_) editorBar_->hide();
  if (treeBar_) treeBar_->show();
}

// Besides swapping the bars, puts the texts of the two popup buttons back from the message table,
// so a caption changed elsewhere does not outlast the switch.
void MenuBar::ShowEditorBar() {
  if (!editorBar_) return;
  editorBar_->show();
  if (treeBar_) treeBar_->hide();
  if (auto* tool =
          editorBar_->findChild<QToolButton*>(QStringLiteral("c%1").arg(kCmdEditorToolMenu)))
    tool->setText(ToQ(Msg(kMsgToolMenu)));
  if (auto* edit = editorBar_->findChild<QToolButton*>(QStringLiteral("c%1").arg(kCmdMemoMenu)))
    edit->setText(ToQ(Msg(kMsgEditMenu)));
}

// Asks isHidden, not isVisible, so the answer is right even while the window around the bar is not
// shown yet.
bool MenuBar::TreeBarVisible() const { return treeBar_ && !treeBar_->isHidden(); }

// Cut, Copy, Paste and the others of that group change only in the tree's Memo popup; the editor's
// Edit popup uses some of the same numbers and stays as it is. Commands not listed are ignored.
void MenuBar::EnableCommand(int cmd, bool enabled) {
  switch (cmd) {
    case kCmdNewMemo:
      if (QAction* item = FindMenuCommand(treeMemoMenu_, cmd)) item->setEnabled(enabled);
      if (QAction* button = FindButton(treeBar_, cmd)) button->setEnabled(enabled);
      break;
    case kCmdEncrypt:
    case kCmdDecrypt:
    case kCmdDelete:
    case kCmdNewFolder:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdCut:
    case kCmdRename:
    case kCmdQuickFilter:
      if (QAction* item = FindMenuCommand(treeMemoMenu_, cmd)) item->setEnabled(enabled);
      break;
    case kCmdSave:
      if (QAction* button = FindButton(editorBar_, cmd)) button->setEnabled(enabled);
      break;
    default:
      break;
  }
}

void MenuBar::SetTwoPaneButton(bool pressed) {
  // setChecked does not trigger the action, so the bar sends no command and the layout is not
  // switched a second time.
  if (QAction* button = FindButton(treeBar_, kCmdTwoPane)) button->setChecked(pressed);
}

void MenuBar::EnableFindButtons() {
  for (QToolBar* bar : {treeBar_, editorBar_}) {
    if (QAction* prev = FindButton(bar, kCmdFindPrev)) prev->setEnabled(true);
    if (QAction* next = FindButton(bar, kCmdFindNext)) next->setEnabled(true);
  }
}

// keyOf gives the key for a pane and a command, or an empty sequence for none. It may be empty
// itself, as in the call from Create: the buttons then get plain tips and the menus are left
// alone.
void MenuBar::ShowShortcuts(const std::function<QKeySequence(int, int)>& keyOf) {
  if (!treeBar_ || !editorBar_) return;
  for (QToolBar* bar : {treeBar_, editorBar_}) {
    const bool editorBar = bar == editorBar_;
    const int pane = editorBar ? kPaneEditor : kPaneTree;
    for (QAction* action : bar->actions()) {
      const int cmd = CommandOf(action);
      const int message = cmd ? TipMessage(cmd, editorBar) : 0;
      if (!message) continue;
      const QString name = ToQ(Msg(message));
      QString tip = name;
      const QKeySequence key = keyOf ? keyOf(pane, cmd) : QKeySequence();
      // A button named "Save" with the key Ctrl+S gets the tip "Save (Ctrl+S)", while its
      // accessible name stays "Save".
      if (!key.isEmpty())
        tip += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
      SetButtonTip(bar, action, name, tip);
    }
  }
  const std::pair<QMenu*, int> menus[] = {{treeMemoMenu_, kPaneTree},
                                          {bookmarkMenu_, kPaneTree},
                                          {treeToolMenu_, kPaneTree},
                                          {editorEditMenu_, kPaneEditor},
                                          {editorToolMenu_, kPaneEditor}};
  for (const auto& [menu, pane] : menus) {
    for (QAction* item : menu->actions()) {
      const int cmd = CommandOf(item);
      if (item->isSeparator() || !cmd || !keyOf) continue;
      const QKeySequence key = keyOf(pane, cmd);
      if (key.isEmpty()) continue;
      // Only while the menu has the focus: everywhere else the pane's own
      // key handling gives the command.
      item->setShortcutContext(Qt::WidgetShortcut);
      // Also makes the menu show the key beside the item's text.
      item->setShortcut(key);
    }
  }
}

// Chooses between normal and tight spacing for both bars together, so the look does not change
// when the panes switch. Call it when the width changes.
void MenuBar::FitToWidth(int width) {
  if (!treeBar_ || !editorBar_) return;
  // What the bars need at the normal spacing, measured with the normal
  // look whatever is in force now.
  auto natural = [](QToolBar* bar) {
    // The size hint depends on the sheet in force, so the sheet is taken off for the measurement
    // and put back. Otherwise a bar needing 340 pixels normally and 280 when compact would, at a
    // width of 320, flip between the two looks on every call.
    const QString sheet = bar->styleSheet();
    if (!sheet.isEmpty()) bar->setStyleSheet(QString());
    const int needed = bar->sizeHint().width();
    if (!sheet.isEmpty()) bar->setStyleSheet(sheet);
    return needed;
  };
  const bool compact = width < std::max(natural(treeBar_), natural(editorBar_));
  // Leaves the bars alone while the look stays the same, which saves a new layout on each resize
  // step.
  if (compact == compact_) return;
  compact_ = compact;
  static const QString kCompactSheet = QStringLiteral(
      "QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
      "QToolBar::separator { width: 3px; height: 3px; }"
      "QToolButton { padding: 1px 2px; margin: 0px; border: 0px; }"
      "QToolButton:checked, QToolButton:pressed { background: palette(mid); }"
      "QToolButton::menu-indicator { image: none; width: 0px; }");
  for (QToolBar* bar : {treeBar_, editorBar_}) bar->setStyleSheet(compact ? kCompactSheet : QString());
}

// Taken from the tree bar even while the editor bar is the one shown; 0 when there is no bar yet.
int MenuBar::BarHeight() const { return treeBar_ ? treeBar_->sizeHint().height() : 0; }

// Moves only the bottom edge up. One pixel of the bar's height is not taken off: a height of 300
// with a bar of 26 leaves 275. If the input panel is up with a height of 80 and sipSizeDelta is 2,
// 193 remain.
void MenuBar::ShrinkToFreeArea(QRect* rect) const {
  rect->setHeight(rect->height() - (BarHeight() - 1));
  SipInfo sip;
  if (GetSipInfo(&sip) && sip.on)
    rect->setHeight(rect->height() - (sip.panel.height() + Property::Instance().sipSizeDelta));
}

// May be called again after the settings change: the old shortcuts are deleted first, since two
// with the same key in one window would be ambiguous and neither would fire normally.
bool MenuBar::TakeOverAppButtons(QWidget* window, std::function<void(int)> onHotKey) {
  for (QShortcut* s : hotKeys_) delete s;
  hotKeys_.clear();
  hotKeyIds_.clear();
  for (int n = 0; n < 5; ++n) {
    // A setting of 0 leaves that button's key free for other uses.
    if (Property::Instance().appButton[n] == 0) continue;
    // n from 0 to 4 gives the ids 193 to 197, kHotKeyAppButton1 to kHotKeyAppButton5.
    const int id = kHotKeyAppButton1 + n;
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(kAppButtonKeys[n])), window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setObjectName(QStringLiteral("appButton%1").arg(n + 1));
    // Each shortcut keeps its own copy of the id and the callback, so the caller's function object
    // need not outlive this call.
    connect(shortcut, &QShortcut::activated, this, [id, onHotKey] {
      // A message box or dialog is up: the button does nothing.
      if (!IsModalFlagSet() && onHotKey) onHotKey(id);
    });
    hotKeys_.push_back(shortcut);
    hotKeyIds_.push_back(id);
  }
  return true;
}

// Ids of the buttons taken over by the last call, in ascending order: with only buttons 1 and 3
// set, 193 and 195.
std::vector<int> MenuBar::RegisteredHotKeys() const { return hotKeyIds_; }

// Makes a new menu on each call; it belongs to `parent`, or to the caller when that is null. The
// folder flag wins if the file flag is set too, and a file without kTreeMenuExternalOpen gets the
// plain menu.
QMenu* MenuBar::BuildTreeContextMenu(unsigned flags, QWidget* parent) {
  auto* menu = new QMenu(parent);
  Fill(menu, kTreeContextRows);
  if (flags & kTreeMenuFolder) {
    // Position 4 lies just behind the separator at 3. The new item and its own separator take 4
    // and 5, and Encrypt moves from 4 to 6.
    InsertAt(menu, 4, MakeItem(menu, kCmdOpenByExplorer, 0, 270));
    InsertAt(menu, 5, MakeSeparator(menu));
  } else if ((flags & kTreeMenuFile) && (flags & kTreeMenuExternalOpen)) {
    // p is the next free place, so entries that are left out make no gap. With the association and
    // only extApp2 set, the items go to 4 and 5 and the separator to 6.
    int p = 4;
    const Property& prop = Property::Instance();
    if (flags & kTreeMenuUseAssoc) InsertAt(menu, p++, MakeItem(menu, kCmdOpenByExplorer, 0, 271));
    if (!prop.extApp1.empty()) InsertAt(menu, p++, MakeItem(menu, kCmdExtApp1, 0, 274));
    if (!prop.extApp2.empty()) InsertAt(menu, p++, MakeItem(menu, kCmdExtApp2, 0, 275));
    // If nothing was added, a separator here would stand directly behind the one at 3.
    if (p > 4) InsertAt(menu, p, MakeSeparator(menu));
  }
  return menu;
}

// Ownership is as for the tree's menu. There are no flags: every call gives the same items, all
// enabled.
QMenu* MenuBar::BuildEditorContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  Fill(menu, kEditorContextRows);
  return menu;
}
