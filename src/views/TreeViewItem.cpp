/*
 * Holds the defaults for items with no behaviour of their own and the paste target that notes and
 * folders share.
 */
#include "views/TreeViewItem.h"

#include "store/NoteURI.h"
#include "views/MemoSelectView.h"

bool TreeViewItem::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  return (op & (kOpNewMemo | kOpNewFolder | kOpCut | kOpCopy | kOpPaste)) != 0;
}

bool TreeViewItem::OpenNote(MemoSelectView* view, unsigned flags) {
  (void)view, (void)flags;
  return true;
}

bool TreeViewItem::LoadNote(MemoSelectView* view, unsigned flags) {
  (void)view, (void)flags;
  return true;
}

bool TreeViewItem::Expand(MemoSelectView* view) {
  (void)view;
  return false;
}

bool TreeViewItem::PasteTarget(MemoSelectView* view, NoteURI& dest) {
  if (!view->GetURI(dest)) return false;
  // A note cannot hold a copy, so its parent folder is taken; with no parent `dest` keeps the
  // note.
  if (dest.IsLeaf()) {
    NoteURI parent;
    if (!dest.GetParent(parent)) return false;
    dest = parent;
  }
  return true;
}
