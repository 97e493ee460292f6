// A folder on disk, the note root included.
#pragma once

#include "views/TreeViewItem.h"

class TreeViewFolderItem : public TreeViewItem {
 public:
  TreeViewFolderItem() : TreeViewItem(true) {}

  bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  bool Move(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) override;
  bool Copy(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) override;
  bool Rename(MemoManager* manager, MemoSelectView* view, std::u16string_view newName) override;
  bool Delete(MemoManager* manager, MemoSelectView* view) override;
  bool Encrypt(MemoManager* manager, MemoSelectView* view) override;
  bool Decrypt(MemoManager* manager, MemoSelectView* view) override;
  bool ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) override;
  int GetSortOrder() const override { return 0; }
  int GetIcon(MemoSelectView* view, unsigned state) const override;
  bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  bool Expand(MemoSelectView* view) override;

 protected:
  // Whether the node counts as expanded for the icon (state bits and the
  // control's own state).
  bool ShownExpanded(MemoSelectView* view, unsigned state) const;

 private:
  bool CopyOrMove(MemoManager* manager, MemoSelectView* view, std::u16string& errorText, bool move);
  bool ChangeEncryption(MemoManager* manager, MemoSelectView* view, bool encrypt);
  bool IsNoteRoot() const;
};
