// A folder on disk, the note root included.
#pragma once

#include "views/TreeViewItem.h"

// Keeps no location of its own: it is worked out from the node when a command needs it, so there
// is no stored copy to update after a rename. Commands need the node set by SetItemHandle.
class TreeViewFolderItem : public TreeViewItem {
 public:
  TreeViewFolderItem() : TreeViewItem(true) {}

  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  [[nodiscard]] bool Move(MemoManager* manager, MemoSelectView* view,
                          std::u16string& errorText) override;
  [[nodiscard]] bool Copy(MemoManager* manager, MemoSelectView* view,
                          std::u16string& errorText) override;
  [[nodiscard]] bool Rename(MemoManager* manager, MemoSelectView* view,
                            std::u16string_view newName) override;
  [[nodiscard]] bool Delete(MemoManager* manager, MemoSelectView* view) override;
  // Only kOpenByAssociation works for a folder; any other kind returns false.
  [[nodiscard]] bool ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) override;
  int GetSortOrder() const override { return 0; }
  int GetIcon(MemoSelectView* view, unsigned state) const override;
  [[nodiscard]] bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  [[nodiscard]] bool Expand(MemoSelectView* view) override;

 protected:
  // Whether the node counts as expanded for the icon (state bits and the
  // control's own state).
  [[nodiscard]] bool ShownExpanded(MemoSelectView* view, unsigned state) const;

 private:
  // The body of Move and Copy; `errorText` is written only when the destination lies inside the
  // source.
  [[nodiscard]] bool CopyOrMove(MemoManager* manager, MemoSelectView* view,
                                std::u16string& errorText, bool move);
  // True also stands for a cancelled or skipped conversion, not only for a finished one.
  [[nodiscard]] bool ChangeEncryption(MemoManager* manager, MemoSelectView* view,
                                      bool encrypt) override;
  [[nodiscard]] bool IsNoteRoot() const;
};
