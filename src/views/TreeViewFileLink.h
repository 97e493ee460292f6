// A note listed under a virtual folder: it opens the note it stands for and
// can jump to it in the note tree; everything else is refused.
#pragma once

#include "views/TreeViewFileItem.h"

class TreeViewFileLink : public TreeViewFileItem {
 public:
  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
};
