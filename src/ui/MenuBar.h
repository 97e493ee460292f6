// The two menu bars at the bottom of the main window (one for the tree pane,
// one for the editor pane) with their image buttons, text buttons and popup
// menus; the enabling and checking of their commands; the area they and the
// input panel leave for the panes; the hardware application buttons; and the
// two tap-and-hold menus of the views. Every button and menu item carries its
// command id (QAction::data) and reports it through `command`.
#pragma once

#include <QObject>
#include <QKeySequence>
#include <QRect>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QShortcut;
class QToolBar;
class QToolButton;
class QWidget;

// Bits of BuildTreeContextMenu's flags, computed by the tree view.
constexpr unsigned kTreeMenuFolder = 1;
constexpr unsigned kTreeMenuFile = 2;
constexpr unsigned kTreeMenuUseAssoc = 4;      // "UseSoftwareAssoc"
constexpr unsigned kTreeMenuExternalOpen = 8;  // the file may go to the external applications

// One row of a popup menu: inserted at `position`; command -1 is a separator;
// flags 8 checks the item; the text is message `messageNumber`.
struct MenuRow {
  int position;
  int command;
  unsigned flags;
  int messageNumber;
};
constexpr unsigned kMenuChecked = 8;

// The command id of a menu item or button (0 for none).
int CommandOf(const QAction* action);
// The first item of `menu` with that command id, or nullptr.
QAction* FindMenuCommand(const QMenu* menu, int command);

class MenuBar : public QObject {
  Q_OBJECT

 public:
  // Desktop keys standing in for the five hardware application buttons.
  static constexpr const char* kAppButtonKeys[5] = {"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3",
                                                    "Ctrl+Alt+4", "Ctrl+Alt+5"};

  explicit MenuBar(QObject* parent = nullptr);
  ~MenuBar() override;

  // Creates both bars as children of `container` (the main window's client):
  // the tree bar is shown, the editor bar hidden. The caller places them.
  virtual void Create(QWidget* container);

  void ShowTreeBar();
  void ShowEditorBar();
  bool TreeBarVisible() const;
  // 40019: the tree "Memo" item of that id if any and the tree bar's New
  // button; 40024, 40025, 40030, 40035, 40041, 40042, 40043, 40065, 40069:
  // the item in the tree "Memo" popup; 40044: the editor bar's Save button;
  // any other id: nothing.
  void EnableCommand(int command, bool enabled);
  void SetTwoPaneButton(bool pressed);
  // Find previous and Find next on both bars, enabled for the rest of the run.
  void EnableFindButtons();
  // Shows the keys of the commands: in each button's tooltip ("Find
  // (Ctrl+F)") and beside the menu items of both bars. `keyOf` gives the key
  // of a command in a pane (kPaneTree for the tree bar's menus, kPaneEditor
  // for the editor bar's), empty for none. A menu item's key also works
  // while its menu is open.
  void ShowShortcuts(const std::function<QKeySequence(int pane, int command)>& keyOf);

  QMenu* GetTreeMemoMenu() const { return treeMemoMenu_; }
  QMenu* GetBookmarkMenu() const { return bookmarkMenu_; }
  QMenu* GetTreeToolMenu() const { return treeToolMenu_; }
  QMenu* GetEditorEditMenu() const { return editorEditMenu_; }
  QMenu* GetEditorToolMenu() const { return editorToolMenu_; }
  QToolBar* TreeBar() const { return treeBar_; }
  QToolBar* EditorBar() const { return editorBar_; }
  // The button of a bar with that command id, or nullptr.
  static QAction* FindButton(const QToolBar* bar, int command);

  // Height of the tree bar (also while the editor bar is shown).
  int BarHeight() const;
  // Takes the menu bar (its height minus 1) and a raised input panel (its
  // height plus "SipSizeDelta") off the bottom of the client rectangle.
  void ShrinkToFreeArea(QRect* rect) const;
  // Lays the bars out for a client `width` pixels wide: below the width
  // their buttons need at the style's spacing, the bars switch to tight
  // spacing and drop the popup arrows, so that no button ever goes into
  // the tool bar's overflow menu (the button set is fixed).
  void FitToWidth(int width);
  bool IsCompact() const { return compact_; }

  // Registers a window-wide shortcut on `window` for each "AppButtonN" that is
  // on; a press reaches `onHotKey` with the button's id (193..197) unless the
  // modal flag is set. Changes of the settings take effect at the next start.
  bool TakeOverAppButtons(QWidget* window, std::function<void(int hotKeyId)> onHotKey);
  // The hot-key ids registered by TakeOverAppButtons.
  std::vector<int> RegisteredHotKeys() const;

  // The tree's tap-and-hold menu for `flags` (kTreeMenu* bits) and the
  // editor's; the caller owns the menu.
  static QMenu* BuildTreeContextMenu(unsigned flags, QWidget* parent = nullptr);
  static QMenu* BuildEditorContextMenu(QWidget* parent = nullptr);
  // Fills a popup from rows (inserted by position, texts from the message table).
  static void FillMenu(QMenu* menu, const MenuRow* rows, int count);

 signals:
  // A button or menu item of either bar was chosen.
  void command(int id);

 private:
  QToolBar* MakeBar(QWidget* container, const char* name);
  QAction* AddImageButton(QToolBar* bar, int command, int image, bool enabled);
  QToolButton* AddMenuButton(QToolBar* bar, int command, int messageNumber, QMenu* menu);
  void ConnectMenu(QMenu* menu);

  bool compact_ = false;
  QToolBar* treeBar_ = nullptr;
  QToolBar* editorBar_ = nullptr;
  QMenu* treeMemoMenu_ = nullptr;
  QMenu* bookmarkMenu_ = nullptr;
  QMenu* treeToolMenu_ = nullptr;
  QMenu* editorEditMenu_ = nullptr;
  QMenu* editorToolMenu_ = nullptr;
  std::vector<QShortcut*> hotKeys_;
  std::vector<int> hotKeyIds_;
};
