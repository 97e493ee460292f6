// MemoSelectView: the live filter's view, a virtual folder node of its own
// shown in place of the tree, which stays as it was underneath.
#include <QList>
#include <QScrollBar>

#include "ui/CommandIds.h"
#include "ui/QtStrings.h"
#include "views/ItemNode.h"
#include "views/MemoSelectView.h"
#include "views/TreeViewFileLink.h"
#include "views/TreeViewLiveFilterFolder.h"
#include "views/ViewHost.h"

bool MemoSelectView::InsertFilterLinks(TreeNode parent, const std::vector<LiveFilterEntry>& entries) {
  if (!parent) return false;
  // One insertion for the lot: a filter that matches most of a large tree
  // lists thousands of notes after each key.
  QList<QTreeWidgetItem*> nodes;
  nodes.reserve(static_cast<qsizetype>(entries.size()));
  for (const LiveFilterEntry& entry : entries) {
    auto* item = new TreeViewFileLink;
    item->SetURI(entry.uri);
    auto* node = new ItemNode(item);
    QString text = ToQ(entry.title);
    if (text.size() > kMaxLabel) text.truncate(kMaxLabel);
    node->setText(0, text);
    SetNodeImage(node, entry.image);
    item->SetItemHandle(node);
    nodes.push_back(node);
  }
  parent->addChildren(nodes);
  return true;
}

void MemoSelectView::ClearFilterLinks() {
  if (!filterNode_) return;
  TreeNode current = currentItem();
  if (current && current->parent() == filterNode_) SelectNode(filterNode_);
  const QList<QTreeWidgetItem*> children = filterNode_->takeChildren();
  qDeleteAll(children);
}

void MemoSelectView::ShowFilterView(std::u16string_view label,
                                    std::vector<LiveFilterEntry> entries) {
  const bool old = inExpandHandler_;
  inExpandHandler_ = true;
  if (!filterNode_) {
    filterReturn_ = QPersistentModelIndex(indexFromItem(currentItem()));
    filterReturnScroll_ = verticalScrollBar()->value();
    auto* item = new TreeViewLiveFilterFolder;
    filterNode_ = MakeNode(nullptr, label, item, kImageVFolderOpen, true);
    if (noteRoot_) noteRoot_->setHidden(true);
    if (virtualRoot_) virtualRoot_->setHidden(true);
  } else {
    ClearFilterLinks();
    QString text = ToQ(label);
    if (text.size() > kMaxLabel) text.truncate(kMaxLabel);
    filterNode_->setText(0, text);
  }
  auto* item = static_cast<TreeViewLiveFilterFolder*>(GetItem(filterNode_));
  item->SetEntries(std::move(entries));
  (void)InsertFilterLinks(filterNode_, item->Entries());
  filterNode_->setExpanded(true);
  SetNodeImage(filterNode_, kImageVFolderOpen);
  inExpandHandler_ = old;
  SelectNode(filterNode_);
  scrollToTop();
}

void MemoSelectView::EndFilterView() {
  if (!filterNode_) return;
  const bool old = inExpandHandler_;
  inExpandHandler_ = true;
  if (noteRoot_) noteRoot_->setHidden(false);
  if (virtualRoot_) virtualRoot_->setHidden(false);
  TreeNode back = filterReturn_.isValid() ? itemFromIndex(filterReturn_) : nullptr;
  if (!back || back == filterNode_) back = noteRoot_;
  // The current node moves first, so that removing the filter node moves
  // no selection onto a node of the program's choosing.
  SelectNode(back);
  ClearFilterLinks();
  TreeNode node = filterNode_;
  filterNode_ = nullptr;
  delete node;
  inExpandHandler_ = old;
  filterReturn_ = QPersistentModelIndex();
  verticalScrollBar()->setValue(filterReturnScroll_);
}

bool MemoSelectView::OpenFilterMatch(int index) {
  if (!filterNode_ || index < 0 || index >= filterNode_->childCount()) return false;
  TreeNode node = filterNode_->child(index);
  TreeViewItem* item = GetItem(node);
  if (!item) return false;
  SelectNode(node);
  scrollToItem(node);
  // As Enter on the note in the tree: loaded, and the editor takes the
  // keyboard (beside the tree in two panes, alone on the screen otherwise).
  if (!item->LoadNote(this, 1)) return false;
  if (ViewHost* host = Host()) host->SwitchPane(kPaneEditor);
  return true;
}
