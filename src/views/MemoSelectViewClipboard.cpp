// MemoSelectView: the tree's own clipboard. Cut and Copy mark one item;
// Paste moves or copies it into the selected node's folder.
#include "views/MemoSelectView.h"

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"
#include "views/ViewSupport.h"

void MemoSelectView::Cut(TreeViewItem* item) { TakeIntoClipboard(item, kOpCut, 1); }

void MemoSelectView::Copy(TreeViewItem* item) { TakeIntoClipboard(item, kOpCopy, 0); }

void MemoSelectView::TakeIntoClipboard(TreeViewItem* item, unsigned op, int mode) {
  if (!item || !item->IsOperationEnabled(this, op)) return;
  // One node is marked at a time: the one taken last.
  if (clipboardItem_) SetItemIcon(clipboardItem_, kIconUnmarked);
  SetItemIcon(item, kIconMarked);
  clipboardItem_ = item;
  clipboardMode_ = mode;
}

void MemoSelectView::Paste() {
  TreeViewItem* selected = GetSelectedItem();
  if (!clipboardItem_ || !selected || !selected->IsOperationEnabled(this, kOpPaste)) return;
  std::u16string errorText;
  if (clipboardMode_ == 1) {
    TreeNode source = clipboardItem_->GetItemHandle();
    if (clipboardItem_->Move(memoManager_, this, errorText)) {
      DeleteItem(source);
    } else {
      ModalMessageBox(this, errorText.empty() ? std::u16string(Msg(kMsgMoveFailed)) : errorText,
                      kCaptionError, MB_ICONERROR);
    }
  } else {
    if (!clipboardItem_->Copy(memoManager_, this, errorText)) {
      ModalMessageBox(this, errorText.empty() ? std::u16string(Msg(kMsgCopyFailed)) : errorText,
                      kCaptionError, MB_ICONERROR);
    }
  }
}
