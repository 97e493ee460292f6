// The node of the tree pane's control: a QTreeWidgetItem that owns the
// TreeViewItem standing for it. Private to MemoSelectView's files.
#pragma once

#include <QTreeWidgetItem>
#include <memory>

#include "views/TreeViewItem.h"

inline constexpr int kNodeType = QTreeWidgetItem::UserType + 1;
inline constexpr int kImageRole = Qt::UserRole + 1;
// Labels, and each part of a location made from them, are cut to this length.
inline constexpr qsizetype kMaxLabel = 259;

// A node owns the item that stands for it; a placeholder has none.
class ItemNode : public QTreeWidgetItem {
 public:
  explicit ItemNode(TreeViewItem* item) : QTreeWidgetItem(kNodeType), item_(item) {}
  TreeViewItem* Item() const { return item_.get(); }
  TreeViewItem* Release() { return item_.release(); }

 private:
  std::unique_ptr<TreeViewItem> item_;
};

inline ItemNode* AsNode(QTreeWidgetItem* node) {
  return node && node->type() == kNodeType ? static_cast<ItemNode*>(node) : nullptr;
}
