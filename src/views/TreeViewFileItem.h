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
  bool IsEncrypted() const { return isEncrypted_; }

  bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  bool Move(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) override;
  bool Copy(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) override;
  bool Rename(MemoManager* manager, MemoSelectView* view, std::u16string_view newName) override;
  bool Delete(MemoManager* manager, MemoSelectView* view) override;
  bool Encrypt(MemoManager* manager, MemoSelectView* view) override;
  bool Decrypt(MemoManager* manager, MemoSelectView* view) override;
  bool ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) override;
  int GetSortOrder() const override { return 1; }
  int GetIcon(MemoSelectView* view, unsigned state) const override;
  bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  bool OpenNote(MemoSelectView* view, unsigned flags) override;
  bool LoadNote(MemoSelectView* view, unsigned flags) override;

 private:
  // Copies the note to the paste target and inserts the copy's node; the
  // copy's location in `copied`.
  bool CopyTo(MemoSelectView* view, NoteURI& copied);
  bool ChangeEncryption(MemoManager* manager, MemoSelectView* view, bool encrypt);

  NoteURI location_;
  bool isEncrypted_ = false;
};
