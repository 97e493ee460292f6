// The nodes of the tree that are no folder on disk but list notes found for
// them: a virtual folder, the virtual folders' root and the live filter's
// results. They share the virtual folder images, the open one while the
// node is shown expanded.
#pragma once

#include "views/TreeViewFolderItem.h"

class TreeViewVirtualItem : public TreeViewFolderItem {
 public:
  int GetIcon(MemoSelectView* view, unsigned state) const override;
};
