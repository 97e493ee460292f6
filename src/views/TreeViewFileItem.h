// A note in a folder of the tree.
#pragma once

#include "store/NoteURI.h"
#include "views/TreeViewItem.h"

class TreeViewFileItem : public TreeViewItem {
 public:
  TreeViewFileItem() : TreeViewItem(false) {}

  // Replaces the location with a copy and asks the repository whether it is
  // encrypted.
  bool SetURI(const NoteURI& uri);
  const NoteURI& GetURI() const { return location_; }
  [[nodiscard]] bool IsEncrypted() const { return isEncrypted_; }

  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  [[nodiscard]] bool Move(MemoManager* manager, MemoSelectView* view,
                          std::u16string& errorText) override;
  [[nodiscard]] bool Copy(MemoManager* manager, MemoSelectView* view,
                          std::u16string& errorText) override;
  [[nodiscard]] bool Rename(MemoManager* manager, MemoSelectView* view,
                            std::u16string_view newName) override;
  [[nodiscard]] bool Delete(MemoManager* manager, MemoSelectView* view) override;
  [[nodiscard]] bool ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) override;
  int GetSortOrder() const override { return 1; }
  int GetIcon(MemoSelectView* view, unsigned state) const override;
  [[nodiscard]] bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  [[nodiscard]] bool OpenNote(MemoSelectView* view, unsigned flags) override;
  [[nodiscard]] bool LoadNote(MemoSelectView* view, unsigned flags) override;

 private:
  // Copies the note to the paste target and inserts the copy's node; the
  // copy's location in `copied`.
  [[nodiscard]] bool CopyTo(MemoSelectView* view, NoteURI& copied);
  [[nodiscard]] bool ChangeEncryption(MemoManager* manager, MemoSelectView* view,
                                      bool encrypt) override;

  NoteURI location_;
  bool isEncrypted_ = false;
};
