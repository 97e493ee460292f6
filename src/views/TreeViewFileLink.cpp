#include "views/TreeViewFileLink.h"

bool TreeViewFileLink::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  return op == kOpNewMemo || op == kOpJumpOriginal;
}
