// The tree pane: the folders and notes under the root folder and, beside
// them, the virtual folders. Two top-level nodes, the note root
// (nerlo://default/) and the virtual-folder root (nerlo://@vfolder/). Every
// real node carries the TreeViewItem that stands for it; a collapsed node that
// can have children has exactly one placeholder child (no text, no item), so
// it keeps its expand button. Folders are read from disk when expanded and
// forgotten again when collapsed.
//
// Expanded folders are watched on disk, and what other programs add, remove
// or rename there shows up in the tree.
//
// The class is written in five files by responsibility: MemoSelectView.cpp
// (the control, its nodes, commands and input), MemoSelectViewLocate.cpp
// (nodes by location and path), MemoSelectViewClipboard.cpp (Cut, Copy,
// Paste), MemoSelectViewMenu.cpp (the tap-and-hold menu) and
// MemoSelectViewWatch.cpp (folders following the disk).
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/PopupMenu.h"
#include "vfolder/VFStream.h"
#include "views/TreeViewItem.h"

class MemoManager;
class NoteURI;
class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class VFCollector;
class VFManager;
class ViewHost;
struct LiveFilterEntry;
struct VFDefinition;

// A node handle: the control's item; nullptr means none.
using TreeNode = QTreeWidgetItem*;

class MemoSelectView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit MemoSelectView(QWidget* parent = nullptr);
  ~MemoSelectView() override;

  // Names the control "MemoSelect" (control id 102), loads the icons and sets
  // the font when given. The control starts hidden.
  [[nodiscard]] bool Create(QWidget* parent, const QFont* font);
  void SetMemoManager(MemoManager* manager) { memoManager_ = manager; }
  MemoManager* GetMemoManager() const { return memoManager_; }
  // The frame, reached through the MemoManager (nullptr without one).
  ViewHost* Host() const;

  // Deletes all nodes, inserts and expands the note root, then the
  // virtual-folder root for `vfManager` (may be null: no virtual folders).
  [[nodiscard]] bool Init(VFManager* vfManager);
  void DeleteAllItems();
  void Show(bool show);
  void SetTreeFont(const QFont& font);

  bool OnCommand(int command);
  bool OnHotKey(int hotKeyId);
  void OnGetFocus();
  void UpdateMenus();

  TreeNode GetNoteRoot() const { return noteRoot_; }
  TreeNode GetVirtualRoot() const { return virtualRoot_; }
  TreeViewItem* GetSelectedItem(TreeNode* node = nullptr) const;
  TreeViewItem* GetItem(TreeNode node) const;
  // The location of a node (nullptr: the selected node).
  [[nodiscard]] bool GetURIString(std::u16string& uri, TreeNode node = nullptr) const;
  [[nodiscard]] bool GetURI(NoteURI& uri, TreeNode node = nullptr) const;
  // The node's folder path relative to the root, each label followed by "\";
  // "" for a top-level node.
  std::u16string GetPathOfItem(TreeNode node) const;
  // Where something new goes: a note's parent folder, a folder itself;
  // without a selection "" and the first top-level node.
  TreeNode GetCurrentFolder(std::u16string& path, TreeViewItem* item = nullptr) const;

  TreeNode ShowItemByURI(const NoteURI& uri, bool select, bool open);
  TreeNode ShowItemByPath(std::u16string_view path, bool select, bool open);
  TreeNode FindItemByURI(std::u16string_view uri) const;
  // Makes `node` current as the program does, not as the user does: the
  // note beside the tree is not previewed for it.
  void SelectNode(TreeNode node);

  // `folderChecked`: the caller has made sure the note's folder lies inside
  // the root folder (a folder's own listing checks it once for all its
  // notes); otherwise every note is checked, a lookup per folder on its way.
  // `filePath`, with `folderChecked`: the location's file path
  // (uri.GetFilePath()) when the caller has it already.
  TreeNode InsertNoteItem(TreeNode parent, const NoteURI& uri, std::u16string_view label,
                          bool atEnd, bool link, bool folderChecked = false,
                          std::u16string_view filePath = {});
  // Takes the item (deleted when the insertion fails).
  TreeNode InsertContainerItem(TreeNode parent, std::u16string_view label, TreeViewItem* item,
                               bool atEnd);
  bool InsertFolder(TreeNode parent, std::u16string_view name);
  // A virtual folder node at the end of `parent` over the chain (the node
  // takes it); null when it cannot be made.
  TreeNode InsertVirtualFolder(TreeNode parent, std::u16string_view name, VFChainPtr head,
                               VFCollector* collector);
  // Rows made at the end of `parent` between BeginAppend and EndAppend go
  // into it in one go, as a folder's listing does: the control announces
  // every row it takes on its own, which made a folder of 100,000 notes
  // take seconds to open. The rows are not in the tree before EndAppend.
  void BeginAppend(TreeNode parent);
  void EndAppend();
  [[nodiscard]] bool UpdateNoteItem(std::u16string_view oldUri, const NoteURI& newUri,
                                    std::u16string_view label);
  [[nodiscard]] bool UpdateItemStatusNotify(TreeViewItem* item, std::u16string_view label);
  void DeleteItem(TreeNode node);
  void SetItemIcon(TreeViewItem* item, unsigned state);
  void OpenSelected();
  [[nodiscard]] bool AddVirtualFolder(const VFDefinition& definition);
  void CollapseVirtualFolderRoot();

  // The live filter's view (MemoSelectViewFilter.cpp): one virtual folder
  // node labelled `label` listing `entries` as links, in order, while the
  // note tree and the virtual folders are hidden as they are. Shown again,
  // the node takes the new label and entries. EndFilterView removes it and
  // shows the tree as it was, with the node that was current before
  // current again (when it is still there) and scrolled as it was.
  void ShowFilterView(std::u16string_view label, std::vector<LiveFilterEntry> entries);
  void EndFilterView();
  TreeNode GetFilterNode() const { return filterNode_; }
  // Opens the filter view's note at `index` in the editor, as Enter on it
  // would; false when there is none.
  [[nodiscard]] bool OpenFilterMatch(int index);
  // Appends links for `entries` below `parent` in one step.
  [[nodiscard]] bool InsertFilterLinks(TreeNode parent,
                                       const std::vector<LiveFilterEntry>& entries);
  // Reads the folder of the selected node (a note's folder; the note root
  // without a selection) from disk again (F5): notes and folders that other
  // programs added, removed or renamed appear or go, what is still there
  // keeps its expansion and the selection. A closed folder is opened.
  void RefreshSelectedFolder();
  // The same for one folder node; `byHand` also offers back what an
  // interrupted save left there and may ask for the password a new note
  // under a random name needs for its title. False when it cannot be read.
  bool RefreshFolder(TreeNode node, bool byHand);
  // The host paths of the folders watched now (every expanded folder node).
  QStringList WatchedFolders() const;

  // Expands or collapses a node as the control's notifications would.
  void ExpandNode(TreeNode node);
  void CollapseNode(TreeNode node);
  // Begins editing the node's label when its item allows renaming.
  bool BeginLabelEdit(TreeNode node);
  [[nodiscard]] bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }
  // The end of label editing: true keeps the new label.
  [[nodiscard]] bool EndLabelEdit(TreeNode node, std::u16string_view newText);

  // The clipboard item (nullptr when none) and its mode (true after Cut).
  TreeViewItem* ClipboardItem() const { return clipboardItem_; }
  [[nodiscard]] bool ClipboardIsCut() const { return clipboardMode_ == 1; }
  void Cut(TreeViewItem* item);
  void Copy(TreeViewItem* item);
  void Paste();
  void EncryptItem(TreeViewItem* item);
  void DecryptItem(TreeViewItem* item);
  void DeleteItemCommand(TreeViewItem* item);

  // The tap-and-hold menu at a point of the viewport.
  void ShowContextMenu(const QPoint& viewportPos);
  // The context menu flags for a node (kTreeMenu* bits of MenuBar.h).
  unsigned ContextMenuFlags(TreeNode node) const;
  // For tests: chooses from a popup instead of running it (returns the
  // chosen action or nullptr); the menu is the one that would be shown. The
  // one popup hook of ui/PopupMenu.h.
  static void SetMenuChooserForTesting(PopupMenuChooser chooser) {
    SetPopupMenuChooserForTesting(std::move(chooser));
  }

  // The image of a node as last set (its icon index).
  int NodeImage(TreeNode node) const;
  // The icon of an image index.
  QIcon ImageIcon(int index) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class MemoSelectLabelDelegate;

  void OnItemExpanded(QTreeWidgetItem* node);
  void OnItemCollapsed(QTreeWidgetItem* node);
  void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void OnEnterKey(TreeNode node);
  void OnDoubleTap(TreeNode node);
  void RunContextCommand(TreeNode node, int command);

  TreeNode MakeNode(TreeNode parent, std::u16string_view label, TreeViewItem* item, int image,
                    bool atEnd);
  void DeleteChildren(TreeNode node);
  // Deletes the filter node's links in one step.
  void ClearFilterLinks();
  void DeleteNodeTree(TreeNode node);
  void AddPlaceholder(TreeNode node);
  TreeNode TopNodeFor(std::u16string_view repository) const;
  TreeNode FindChildByPrefix(TreeNode node, std::u16string_view segment) const;
  void SetNodeImage(TreeNode node, int image);
  // Cut and Copy: marks `item` as the clipboard item when it allows `op`.
  void TakeIntoClipboard(TreeViewItem* item, unsigned op, int mode);

  // MemoSelectViewWatch.cpp.
  struct SubtreeState;
  QString WatchPathOf(TreeNode node) const;
  void EnsureWatcher();
  void WatchFolder(TreeNode node);
  // Stops watching the folder of `node` and every folder below it.
  void UnwatchFolder(TreeNode node);
  TreeNode FolderNodeAt(const QString& hostPath) const;
  void RefreshChangedFolders();
  SubtreeState CaptureSubtree(TreeNode node) const;
  void RestoreSubtree(TreeNode node, const SubtreeState& state);

  TreeNode noteRoot_ = nullptr;
  TreeNode virtualRoot_ = nullptr;
  TreeNode filterNode_ = nullptr;
  QPersistentModelIndex filterReturn_;  // the node current before the filter view
  int filterReturnScroll_ = 0;
  QList<QIcon> images_;
  MemoManager* memoManager_ = nullptr;
  TreeViewItem* clipboardItem_ = nullptr;
  int clipboardMode_ = 0;

  TreeNode appendParent_ = nullptr;
  QList<QTreeWidgetItem*> appended_;

  QFileSystemWatcher* watcher_ = nullptr;  // made when a folder is first watched
  QTimer* refreshTimer_ = nullptr;
  QStringList changedFolders_;

  bool inExpandHandler_ = false;
  bool userInput_ = false;
  bool selectingByProgram_ = false;
};
