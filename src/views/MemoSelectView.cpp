/*
 * Shows folders, notes and search results as a tree whose rows are read when a container is opened
 * and dropped again when it is closed. A row is an ItemNode carrying a TreeViewItem; the view
 * handles selection, icons and order, and leaves renaming, deleting, encrypting and loading to the
 * item. Two flags steer the Qt signals: inExpandHandler_ marks changes the view makes to its own
 * rows, and userInput_ marks a selection moved by key or mouse, the one kind that previews a note
 * in two panes. Closed containers hold a placeholder row without an item, so code walking the rows
 * must expect a null item. Init builds the two top rows that the rest works below.
 */
#include "views/MemoSelectView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include <memory>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/CommandIds.h"
#include "ui/MenuBarImages.h"
#include "ui/ModalMessageBox.h"
#include "vfolder/VFManager.h"
#include "views/ItemNode.h"
#include "views/MemoManager.h"
#include "views/MemoSelectLabelDelegate.h"
#include "views/TreeViewFileItem.h"
#include "views/TreeViewFileLink.h"
#include "views/TreeViewFolderItem.h"
#include "views/TreeViewVirtualFolder.h"
#include "views/TreeViewVirtualFolderRoot.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

// Stands outside the namespace below because Q_INIT_RESOURCE declares an external function and
// does not work inside one.
static void InitViewResources() { Q_INIT_RESOURCE(nerlo); }

namespace {

// Ties a menu command to the operation bit that IsOperationEnabled is asked about, so UpdateMenus
// can run through a table.
struct CommandBit {
  int command;
  unsigned bit;
};
// The main menu commands that follow the selected item.
constexpr CommandBit kMenuCommands[] = {
    {kCmdDelete, kOpDelete},    {kCmdRename, kOpRename},   {kCmdEncrypt, kOpEncrypt},
    {kCmdDecrypt, kOpDecrypt},  {kCmdNewMemo, kOpNewMemo}, {kCmdNewFolder, kOpNewFolder},
    {kCmdCut, kOpCut},          {kCmdCopy, kOpCopy},       {kCmdPaste, kOpPaste},
    {kCmdQuickFilter, kOpFind},
};

// Opens a closed container node (folder, virtual folder) and closes an open one.
void ToggleExpansion(MemoSelectView* view, TreeNode node) {
  // Goes through the view's own methods, so that closing also drops the rows and opening reads
  // them anew.
  if (node->isExpanded()) {
    view->CollapseNode(node);
  } else {
    view->ExpandNode(node);
  }
}

}  // namespace

// The icons and the three signal connections must be in place before Init inserts and opens nodes:
// the image numbers index images_, and a node is filled by the itemExpanded signal.
MemoSelectView::MemoSelectView(QWidget* parent) : QTreeWidget(parent) {
  InitViewResources();
  setObjectName(QStringLiteral("MemoSelect"));
  setAccessibleName(ToQ(Msg(kMsgTreeName)));
  setAccessibleDescription(ToQ(Msg(kMsgTreeDescription)));
  setProperty("controlId", kTreeControlId);
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIconSize(QSize(24, 24));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // No click or key opens the label editor by itself; BeginLabelEdit does, after asking the item
  // whether it may be renamed.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setItemDelegate(new MemoSelectLabelDelegate(this));
  // The position in images_ is the image number the items return. The number is padded to two
  // digits: 3 gives "03.svg", 10 gives "10.svg".
  for (int i = 0; i < 11; ++i) {
    images_.append(DrawnImage(QStringLiteral(":/icons/tree/%1.svg").arg(i, 2, 10, QChar(u'0'))));
  }
  connect(this, &QTreeWidget::itemExpanded, this, &MemoSelectView::OnItemExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &MemoSelectView::OnItemCollapsed);
  connect(this, &QTreeWidget::currentItemChanged, this, &MemoSelectView::OnCurrentChanged);
}

MemoSelectView::~MemoSelectView() {
  // Points to an item owned by a node about to be deleted, so it is dropped first.
  clipboardItem_ = nullptr;
  // Items go with their nodes; no notification may reach a half-destroyed view.
  disconnect(this, nullptr, this, nullptr);
  clear();
}

// Leaves the tree hidden until Show is called; a null parent or font keeps the present one.
bool MemoSelectView::Create(QWidget* parent, const QFont* font) {
  if (parent) setParent(parent);
  if (font) setFont(*font);
  hide();
  return true;
}

// Null until a memo manager is set, which is why each caller tests the result.
ViewHost* MemoSelectView::Host() const { return memoManager_ ? memoManager_->Host() : nullptr; }

// Can be called again: the old tree goes first. The note root is opened at once, which reads its
// first level here, while the search result root stays closed with its placeholder. noteRoot_ is
// set before the opening, since the expand handler already works on that node.
bool MemoSelectView::Init(VFManager* vfManager) {
  DeleteAllItems();
  noteRoot_ = InsertContainerItem(nullptr, Msg(kMsgRoot), new TreeViewFolderItem, true);
  if (!noteRoot_) return false;
  ExpandNode(noteRoot_);
  virtualRoot_ = InsertContainerItem(nullptr, Msg(kMsgSearchResult),
                                     new TreeViewVirtualFolderRoot(vfManager), true);
  return virtualRoot_ != nullptr;
}

void MemoSelectView::DeleteAllItems() {
  clipboardItem_ = nullptr;
  clipboardMode_ = 0;
  // clear() moves the current item and would otherwise start previews. The old value is put back
  // instead of false, because the call may come from code that has set the flag itself.
  const bool old = inExpandHandler_;
  inExpandHandler_ = true;
  // Needs the node alive, so it comes before clear().
  UnwatchFolder(noteRoot_);
  clear();
  inExpandHandler_ = old;
  // The nodes are gone after clear(); the three pointers must not outlive them.
  noteRoot_ = nullptr;
  virtualRoot_ = nullptr;
  filterNode_ = nullptr;
}

// A tree made smaller (the editor shown beside it again after a search
// opened the match) keeps its selection in sight.
void MemoSelectView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  if (QTreeWidgetItem* current = currentItem()) scrollToItem(current);
}

void MemoSelectView::Show(bool show) {
  // A hidden tree that kept the mouse grab would go on swallowing the clicks meant for other
  // widgets.
  if (!show && QWidget::mouseGrabber() == this) releaseMouse();
  setVisible(show);
  update();
}

void MemoSelectView::SetTreeFont(const QFont& font) { setFont(font); }

// ---------------------------------------------------------------- nodes

TreeViewItem* MemoSelectView::GetItem(TreeNode node) const {
  // Null for a placeholder row as well as for no node, so one test of the result covers both.
  ItemNode* n = AsNode(node);
  return n ? n->Item() : nullptr;
}

TreeViewItem* MemoSelectView::GetSelectedItem(TreeNode* node) const {
  TreeNode current = currentItem();
  if (node) *node = current;
  return GetItem(current);
}

// Reads back the number stored by SetNodeImage, as a QIcon cannot tell which image it was made
// from; -1 means none.
int MemoSelectView::NodeImage(TreeNode node) const {
  if (!node) return -1;
  QVariant v = node->data(0, kImageRole);
  return v.isValid() ? v.toInt() : -1;
}

QIcon MemoSelectView::ImageIcon(int index) const {
  return index >= 0 && index < images_.size() ? images_[index] : QIcon();
}

void MemoSelectView::SetNodeImage(TreeNode node, int image) {
  if (!node) return;
  // Number and icon are set together to stay in step. A number outside images_ is stored too, but
  // shows an empty icon.
  node->setData(0, kImageRole, image);
  node->setIcon(0, ImageIcon(image));
}

void MemoSelectView::SetItemIcon(TreeViewItem* item, unsigned state) {
  if (!item || !item->GetItemHandle()) return;
  SetNodeImage(item->GetItemHandle(), item->GetIcon(this, state));
}

// Makes the row and places it in one of four ways: at the top level, held back for EndAppend, last
// below the parent, or sorted among the siblings. The node carries the item from here on, and the
// item goes with it. A row held back has no parent until EndAppend, so it cannot be found through
// the tree before that.
TreeNode MemoSelectView::MakeNode(TreeNode parent, std::u16string_view label, TreeViewItem* item,
                                  int image, bool atEnd) {
  auto* node = new ItemNode(item);
  QString text = ToQ(label);
  if (text.size() > kMaxLabel) text.truncate(kMaxLabel);
  node->setText(0, text);
  // editItem opens no editor on a row without this flag.
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  SetNodeImage(node, image);
  if (!parent) {
    addTopLevelItem(node);
  } else if (atEnd && parent == appendParent_) {
    appended_.append(node);
  } else if (atEnd) {
    parent->addChild(node);
  } else {
    // Folders before notes, each group by label without regard to case;
    // a placeholder ends the walk.
    const int order = item ? item->GetSortOrder() : 1;
    // Compares the label after cutting, as the siblings' labels were cut to kMaxLabel too.
    const std::u16string key = FromQ(text);
    // pos ends behind the last sibling that belongs before the new row. With the folder "Archive"
    // and the notes "alpha" and "gamma", a new note "Beta" passes the first two (pos 1, then 2)
    // and stops at "gamma", so it goes in at 2. An equal label is passed, so the new row follows
    // it.
    int pos = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
      TreeViewItem* sibling = GetItem(parent->child(i));
      if (!sibling) break;
      const int siblingOrder = sibling->GetSortOrder();
      if (siblingOrder > order) break;
      if (siblingOrder == order && WcsICmp(FromQ(parent->child(i)->text(0)), key) > 0) break;
      pos = i + 1;
    }
    parent->insertChild(pos, node);
  }
  // The way back from item to row, which SetItemIcon, DeleteItemCommand and the clipboard checks
  // rely on.
  if (item) item->SetItemHandle(node);
  return node;
}

// Starts gathering the rows that are inserted at the end of `parent`; they appear when EndAppend
// adds them in one step, which spares the view an update for each row. A batch still open is
// finished first. Until then childCount() does not include the gathered rows, and a sorted insert
// does not see them.
void MemoSelectView::BeginAppend(TreeNode parent) {
  EndAppend();
  appendParent_ = parent;
}

void MemoSelectView::EndAppend() {
  TreeNode parent = appendParent_;
  // Reset before the rows are added, so that an insert caused by the adding is not gathered into
  // the list being handed over.
  appendParent_ = nullptr;
  if (parent && !appended_.isEmpty()) parent->addChildren(appended_);
  appended_.clear();
}

void MemoSelectView::AddPlaceholder(TreeNode node) {
  // Gives a closed container a child, so that it can be opened before its contents are known. It
  // has no item and cannot be edited; OnItemExpanded removes it before reading the real rows.
  auto* placeholder = new ItemNode(nullptr);
  placeholder->setFlags(placeholder->flags() & ~Qt::ItemIsEditable);
  node->addChild(placeholder);
}

// Removes the row with all below it, after everything that refers into that branch has been let
// go: clipboard item, selection, folder watch and the remembered nodes. This order matters, since
// each of these steps still needs the node.
void MemoSelectView::DeleteNodeTree(TreeNode node) {
  if (!node) return;
  // The clipboard item may sit anywhere below the node.
  if (clipboardItem_) {
    // Walks up from the clipboard item instead of searching the branch, so the cost is the depth
    // of the tree and not the number of rows.
    for (TreeNode n = clipboardItem_->GetItemHandle(); n; n = n->parent()) {
      if (n == node) {
        clipboardItem_ = nullptr;
        clipboardMode_ = 0;
        break;
      }
    }
  }
  // A selection deeper inside the node would vanish without any selection
  // change (the control only moves a selection that is a direct child of a
  // removed row); the node takes it first, so the next node gets it and the
  // menus follow, as they do when the node itself was selected.
  for (TreeNode n = currentItem() ? currentItem()->parent() : nullptr; n; n = n->parent()) {
    if (n == node) {
      SelectNode(node);
      break;
    }
  }
  UnwatchFolder(node);
  if (node == noteRoot_) noteRoot_ = nullptr;
  if (node == virtualRoot_) virtualRoot_ = nullptr;
  if (node == filterNode_) filterNode_ = nullptr;
  delete node;
}

void MemoSelectView::DeleteChildren(TreeNode node) {
  if (!node) return;
  auto below = [node](TreeNode n) {
    // Starts at the parent, so the node itself does not count as below: a selected folder can
    // still drop its rows the quick way.
    for (n = n ? n->parent() : nullptr; n; n = n->parent()) {
      if (n == node) return true;
    }
    return false;
  };
  // Rows deleted one at a time each search their parent's list for
  // themselves: a folder of 100,000 notes took seconds to close. Without a
  // selection or the clipboard item below the node, nothing needs the
  // row-by-row path, and the rows go in one go.
  if (!below(currentItem()) && !(clipboardItem_ && below(clipboardItem_->GetItemHandle()))) {
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    for (QTreeWidgetItem* child : children) {
      if (child == noteRoot_) noteRoot_ = nullptr;
      if (child == virtualRoot_) virtualRoot_ = nullptr;
    }
    // Rows taken out with takeChildren belong to the caller and must be deleted here.
    qDeleteAll(children);
    return;
  }
  while (node->childCount() > 0) DeleteNodeTree(node->child(node->childCount() - 1));
}

void MemoSelectView::DeleteItem(TreeNode node) {
  // Deleting the current row makes Qt choose another one. With the flag on, the menus follow that
  // change but no note is loaded for it.
  const bool old = inExpandHandler_;
  inExpandHandler_ = true;
  DeleteNodeTree(node);
  inExpandHandler_ = old;
}

// Returns null and inserts nothing when no icon can be found for the note. With `folderChecked`
// the icon comes from the file path alone; otherwise a note object is made to ask for it.
TreeNode MemoSelectView::InsertNoteItem(TreeNode parent, const NoteURI& uri,
                                        std::u16string_view label, bool atEnd, bool link,
                                        bool folderChecked, std::u16string_view filePath) {
  int image = -1;
  if (folderChecked) {
    // Only the icon is wanted: no note object is made for it (a folder of
    // 100,000 notes made and dropped as many).
    if (!uri.IsValid()) return nullptr;
    // `filePath` is only a view, so a path worked out here needs a string that lives until the
    // icon has been fetched.
    std::u16string own;
    if (filePath.empty()) {
      own = uri.GetFilePath();
      filePath = own;
    }
    if (!MemoNoteIcon(filePath, image)) return nullptr;
  } else {
    std::unique_ptr<MemoNote> note = NoteFromURI(uri);
    if (note) image = note->GetMemoIcon();
  }
  if (image < 0) return nullptr;
  // Created after the last early return, so a refused note leaves no item behind to free.
  TreeViewFileItem* item = link ? new TreeViewFileLink : new TreeViewFileItem;
  item->SetURI(uri);
  return MakeNode(parent, label, item, image, atEnd);
}

// Takes over `item` and inserts it closed, with a placeholder; its contents are not read until the
// node is opened.
TreeNode MemoSelectView::InsertContainerItem(TreeNode parent, std::u16string_view label,
                                             TreeViewItem* item, bool atEnd) {
  if (!item) return nullptr;
  TreeNode node = MakeNode(parent, label, item, item->GetIcon(this, kIconInserting), atEnd);
  AddPlaceholder(node);
  return node;
}

bool MemoSelectView::InsertFolder(TreeNode parent, std::u16string_view name) {
  if (!parent) return true;
  // A closed parent with its placeholder gets no row here, because opening it replaces its
  // children with what the item's Expand lists. An open parent is not read again by ExpandNode, so
  // there the new row has to be inserted by hand, at its sorted place.
  if (parent->isExpanded() || parent->childCount() == 0) {
    InsertContainerItem(parent, name, new TreeViewFolderItem, false);
  }
  ExpandNode(parent);
  return true;
}

TreeNode MemoSelectView::InsertVirtualFolder(TreeNode parent, std::u16string_view name,
                                             VFChainPtr head, VFCollector* collector) {
  return InsertContainerItem(parent, name, new TreeViewVirtualFolder(std::move(head), collector),
                             true);
}

// ---------------------------------------------------------------- expanding

void MemoSelectView::ExpandNode(TreeNode node) {
  // setExpanded emits itemExpanded, and OnItemExpanded does the filling. A node already open is
  // left alone and not read again.
  if (!node) return;
  if (node->isExpanded()) return;
  node->setExpanded(true);
}

// Fills a container each time it opens: the old rows or the placeholder go, then the item's Expand
// inserts the present contents through the Insert methods. The flag keeps the selection and expand
// signals raised on the way from starting previews or a second filling.
void MemoSelectView::OnItemExpanded(QTreeWidgetItem* node) {
  if (inExpandHandler_) return;
  TreeViewItem* item = GetItem(node);
  if (!item) return;
  inExpandHandler_ = true;
  DeleteChildren(node);
  SetNodeImage(node, item->GetIcon(this, kIconExpanding));
  // A folder that cannot be listed stays without children.
  if (item->IsContainer()) (void)item->Expand(this);
  // Plain false is enough, since the test at the top lets the handler in only with the flag off.
  inExpandHandler_ = false;
  // An empty container is closed again and so regains its placeholder; without one the user could
  // not open it later. Only a node that stays open is watched.
  if (node->childCount() == 0) {
    CollapseNode(node);
  } else {
    WatchFolder(node);
  }
}

// Serves both the code and, through OnItemCollapsed, the user's closing of a node. The flag keeps
// setExpanded(false) from coming back here through itemCollapsed, and a selection lost with the
// rows from loading another note.
void MemoSelectView::CollapseNode(TreeNode node) {
  TreeViewItem* item = GetItem(node);
  if (!item) return;
  const bool old = inExpandHandler_;
  inExpandHandler_ = true;
  UnwatchFolder(node);
  DeleteChildren(node);
  AddPlaceholder(node);
  node->setExpanded(false);
  SetNodeImage(node, item->GetIcon(this, kIconCollapsing));
  inExpandHandler_ = old;
}

void MemoSelectView::OnItemCollapsed(QTreeWidgetItem* node) {
  if (inExpandHandler_) return;
  CollapseNode(node);
}

void MemoSelectView::CollapseVirtualFolderRoot() {
  if (virtualRoot_ && virtualRoot_->isExpanded()) CollapseNode(virtualRoot_);
}

bool MemoSelectView::AddVirtualFolder(const VFDefinition& definition) {
  // Also null when there is no virtual root, as the cast of a null item gives null.
  auto* root = dynamic_cast<TreeViewVirtualFolderRoot*>(GetItem(virtualRoot_));
  if (!root) return false;
  // A closed root is merely opened, which leaves the listing to its own Expand; delivering here as
  // well would add the folder a second time.
  if (!virtualRoot_->isExpanded()) {
    ExpandNode(virtualRoot_);
    return true;
  }
  if (!root->GetVFManager()) return false;
  // The root needs to know the view while the definition is delivered to it, and is released from
  // it straight after.
  root->SetSinkView(this);
  const bool ok = root->GetVFManager()->DeliverOne(definition, *root);
  root->SetSinkView(nullptr);
  return ok;
}

// Selects without a preview: the menus follow, the editor keeps its note. The old flag is restored
// because the call may come in the middle of a key or mouse event.
void MemoSelectView::SelectNode(TreeNode node) {
  const bool old = userInput_;
  userInput_ = false;
  setCurrentItem(node);
  userInput_ = old;
}

// ---------------------------------------------------------------- commands

void MemoSelectView::EncryptItem(TreeViewItem* item) {
  if (!item || !item->IsOperationEnabled(this, kOpEncrypt)) return;
  // A failed call leaves its reason in the last error, which goes into the message; code added
  // between the two must not overwrite it.
  if (!item->Encrypt(memoManager_, this))
    ModalMessageBox(this, FormatW(Msg(kMsgEncryptFailed), {GetLastError()}), kCaptionError,
                    MB_ICONERROR);
}

void MemoSelectView::DecryptItem(TreeViewItem* item) {
  if (!item || !item->IsOperationEnabled(this, kOpDecrypt)) return;
  if (!item->Decrypt(memoManager_, this))
    ModalMessageBox(this, FormatW(Msg(kMsgDecryptFailed), {GetLastError()}), kCaptionError,
                    MB_ICONERROR);
}

void MemoSelectView::DeleteItemCommand(TreeViewItem* item) {
  if (!item || !item->IsOperationEnabled(this, kOpDelete)) return;
  // Taken before Delete runs, so the item is not needed afterwards. The row goes only when Delete
  // reports success, and the item goes with it.
  TreeNode node = item->GetItemHandle();
  if (item->Delete(memoManager_, this)) DeleteItem(node);
}

bool MemoSelectView::BeginLabelEdit(TreeNode node) {
  TreeViewItem* item = GetItem(node);
  if (!item || !item->IsOperationEnabled(this, kOpRename)) return false;
  scrollToItem(node);
  // The edited text comes back through the label delegate, which calls EndLabelEdit.
  editItem(node, 0);
  return true;
}

// The result tells the delegate whether to write the new text into the row; false keeps the old
// label.
bool MemoSelectView::EndLabelEdit(TreeNode node, std::u16string_view newText) {
  TreeViewItem* item = GetItem(node);
  if (!item) return false;
  // Confirming the label as it was changes nothing; asking the repository
  // would only report the note's own file as "existing".
  if (newText == FromQ(node->text(0))) return false;
  return item->Rename(memoManager_, this, newText);
}

void MemoSelectView::OpenSelected() {
  TreeNode node = nullptr;
  TreeViewItem* item = GetSelectedItem(&node);
  if (!item) return;
  if (item->IsContainer()) {
    ToggleExpansion(this, node);
    return;
  }
  (void)item->OpenNote(this, 1);  // a note that cannot be read says so in the editor
}

// True means the command belongs to the tree, not that it did something: deleting with nothing
// selected returns true as well. False leaves the command to the caller.
bool MemoSelectView::OnCommand(int command) {
  TreeNode node = nullptr;
  TreeViewItem* item = GetSelectedItem(&node);
  switch (command) {
    case kCmdAction:
      OpenSelected();
      return true;
    case kCmdEncrypt:
      EncryptItem(item);
      return true;
    case kCmdDecrypt:
      DecryptItem(item);
      return true;
    case kCmdDelete:
      DeleteItemCommand(item);
      return true;
    case kCmdCopy:
      Copy(item);
      return true;
    case kCmdPaste:
      Paste();
      return true;
    case kCmdCut:
      Cut(item);
      return true;
    case kCmdRename:
      BeginLabelEdit(node);
      return true;
    default:
      return false;
  }
}

bool MemoSelectView::OnHotKey(int hotKeyId) {
  // Both ends of the range count; every key in it opens the selected item.
  if (hotKeyId < kHotKeyAppButton1 || hotKeyId > kHotKeyAppButton5) return false;
  OpenSelected();
  return true;
}

void MemoSelectView::OnGetFocus() {
  if (ViewHost* host = Host()) host->SwitchPane(kPaneTree);
  UpdateMenus();
}

void MemoSelectView::UpdateMenus() {
  ViewHost* host = Host();
  if (!host) return;
  TreeViewItem* item = GetSelectedItem();
  if (item) {
    for (const CommandBit& c : kMenuCommands) {
      host->EnableCommand(c.command, item->IsOperationEnabled(this, c.bit));
    }
    return;
  }
  // Without an item the commands for a new memo, a new folder and the quick filter keep the state
  // they had; the other seven are switched off.
  for (int command :
       {kCmdDelete, kCmdRename, kCmdEncrypt, kCmdDecrypt, kCmdCut, kCmdCopy, kCmdPaste}) {
    host->EnableCommand(command, false);
  }
}

// ---------------------------------------------------------------- input

void MemoSelectView::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  (void)previous;
  TreeViewItem* item = GetItem(current);
  if (!item) return;
  UpdateMenus();
  // The menus above follow every change to a row with an item; a preview needs a key or click and
  // a tree that is not being rebuilt. With one pane a note is loaded only on an explicit open.
  if (inExpandHandler_ || !userInput_) return;
  ViewHost* host = Host();
  if (host && host->TwoPanesOn()) {
    if (memoManager_) memoManager_->SetTreeSearchRestart(true);
    (void)item->LoadNote(this, 0);  // a failed load says so in the editor
    // A preview refused (Cancel in the save question) took the current item
    // back while the key or click that moved it was still selecting the
    // item it went to: once that is done, the selection is the current
    // item again, so that the row shown selected is the note kept.
    if (currentItem() != current) {
      // A delay of zero runs this once the present event is done; `this` as context drops the call
      // when the view is gone by then.
      QTimer::singleShot(0, this, [this] {
        if (currentItem())
          selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
      });
    }
  }
}

void MemoSelectView::OnEnterKey(TreeNode node) {
  TreeViewItem* item = GetItem(node);
  if (!item) return;
  if (item->IsContainer()) {
    ToggleExpansion(this, node);
    return;
  }
  (void)item->LoadNote(this, 1);  // a failed load says so in the editor
  // The load result is not looked at, so the editor gets the focus even when it shows a failure
  // message.
  if (ViewHost* host = Host()) host->SwitchPane(kPaneEditor);
}

void MemoSelectView::OnDoubleTap(TreeNode node) {
  TreeViewItem* item = GetItem(node);
  if (!item || item->IsContainer()) return;
  (void)item->LoadNote(this, 1);  // a failed load says so in the editor
  if (ViewHost* host = Host()) host->PostSwitchView(kSwitchViewEditor);
}

void MemoSelectView::keyPressEvent(QKeyEvent* event) {
  // While a label is edited the keys belong to the editor; without this test Delete would ask to
  // delete the note instead of a character.
  if (state() == QAbstractItemView::EditingState) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  // Keys on the number pad carry an extra modifier, which would make the exact comparisons below
  // fail.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  TreeNode node = currentItem();
  if (key == Qt::Key_Delete) {
    // Takes the same way as the menu command when there is a host; without one the tree handles it
    // itself.
    if (ViewHost* host = Host()) {
      host->OnCommand(kCmdDelete);
    } else {
      OnCommand(kCmdDelete);
    }
    return;
  }
  // Shift with Up or Down moves among the siblings, skipping the contents of open folders, and
  // Shift with Left goes to the parent. At the first of three rows (index 0) Up gives -1, which is
  // no row: the selection stays and the key is used up.
  if (mods == Qt::ShiftModifier &&
      (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Down)) {
    TreeNode target = nullptr;
    if (node) {
      TreeNode parent = node->parent();
      if (key == Qt::Key_Left) {
        target = parent;
      } else {
        const int index = parent ? parent->indexOfChild(node) : indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        const int next = key == Qt::Key_Up ? index - 1 : index + 1;
        if (next >= 0 && next < count) target = parent ? parent->child(next) : topLevelItem(next);
      }
    }
    if (target) {
      // Marks the move as the user's, so it previews the note as a plain arrow key does.
      userInput_ = true;
      setCurrentItem(target);
      userInput_ = false;
    }
    return;
  }
  if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) {
    if (key == Qt::Key_C) Copy(GetItem(node));
    if (key == Qt::Key_V) Paste();
    if (key == Qt::Key_X) Cut(GetItem(node));
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OnEnterKey(node);
    return;
  }
  // Typed characters jump to the next shown item whose label starts with
  // what was typed in quick succession (the view's keyboard search; in two
  // panes the item is previewed as after an arrow key). Other characters
  // (control characters, with Ctrl or Alt) do nothing.
  if (!event->text().isEmpty()) {
    const QString text = event->text();
    const bool printable = text.at(0).isPrint();
    if (printable && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      userInput_ = true;
      keyboardSearch(text);
      userInput_ = false;
    }
    // Keys that carry text stop here, printable or not. So "+", "-" and "*", with which QTreeView
    // opens and closes branches, are search characters in this tree.
    return;
  }
  // What is left, such as the arrow and page keys, moves the selection inside the base class; the
  // flag covers just that call.
  userInput_ = true;
  QTreeWidget::keyPressEvent(event);
  userInput_ = false;
}

void MemoSelectView::mousePressEvent(QMouseEvent* event) {
  // The base class changes the current item during the press, so the flag has to be on around it
  // for a click to preview a note.
  userInput_ = true;
  QTreeWidget::mousePressEvent(event);
  userInput_ = false;
}

void MemoSelectView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only notes are handled here; a double click on a container goes to the base class, which opens
  // or closes it.
  TreeNode node = itemAt(event->position().toPoint());
  TreeViewItem* item = GetItem(node);
  if (item && !item->IsContainer()) {
    OnDoubleTap(node);
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void MemoSelectView::focusInEvent(QFocusEvent* event) {
  ViewHost* host = Host();
  // With one pane, gaining the focus does not report a pane switch to the host.
  if (host && host->TwoPanesOn()) OnGetFocus();
  QTreeWidget::focusInEvent(event);
}
