#include "views/TreeViewFileLink.h"

bool TreeViewFileLink::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  // The note a link stands for is a real file: it can be handed to the
  // desktop like the note itself.
  return op == kOpNewMemo || op == kOpJumpOriginal || (op == kOpExternalOpen && !IsEncrypted());
}
