/*
 * Picks the closed image while inserting, without asking ShownExpanded.
 */
#include "views/TreeViewVirtualItem.h"

int TreeViewVirtualItem::GetIcon(MemoSelectView* view, unsigned state) const {
  if (state & kIconInserting) return kImageVFolder;
  return ShownExpanded(view, state) ? kImageVFolderOpen : kImageVFolder;
}
