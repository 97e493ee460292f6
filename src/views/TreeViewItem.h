// The object behind one node of the note tree. It knows what the node stands
// for (a note, a note listed by a virtual folder, a folder, the virtual-folder
// root, a virtual folder) and carries out the user's commands on it through
// the repository. The node owns its item; the view deletes both together.
#pragma once

#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"

class MemoManager;
class MemoSelectView;
class NoteURI;
class QTreeWidgetItem;

// Bits of IsOperationEnabled, one per command.
constexpr unsigned kOpDelete = 1;           // 40030
constexpr unsigned kOpRename = 2;           // 40065
constexpr unsigned kOpEncrypt = 4;          // 40024
constexpr unsigned kOpDecrypt = 8;          // 40025
constexpr unsigned kOpNewMemo = 16;         // 40019
constexpr unsigned kOpNewFolder = 32;       // 40035
constexpr unsigned kOpCut = 64;             // 40043
constexpr unsigned kOpCopy = 128;           // 40041
constexpr unsigned kOpPaste = 256;          // 40042
constexpr unsigned kOpFind = 512;           // 40062 in the tree menu; 40069 Quick filter
constexpr unsigned kOpJumpOriginal = 1024;  // 107
// "Open by Explorer" on a folder, "Open by association" on a note (108):
// only what is a real file or folder on disk can be handed to the desktop.
constexpr unsigned kOpExternalOpen = 2048;

// State bits of GetIcon.
constexpr unsigned kIconInserting = 1;
constexpr unsigned kIconMarked = 2;
constexpr unsigned kIconUnmarked = 4;
constexpr unsigned kIconExpanding = 8;
constexpr unsigned kIconCollapsing = 16;

// Image indexes of the tree's icons.
constexpr int kImageFolder = 0;
constexpr int kImageFolderOpen = 1;
constexpr int kImagePlainNote = 2;
constexpr int kImageCryptNote = 3;
constexpr int kImagePlainNoteMarked = 4;
constexpr int kImageCryptNoteMarked = 5;
constexpr int kImageFolderMarked = 6;
constexpr int kImageFolderOpenMarked = 7;
constexpr int kImageVFolder = 8;
constexpr int kImageVFolderOpen = 9;

// ExternalOpen kinds.
constexpr int kOpenByAssociation = 0;  // a folder: open by the file explorer
constexpr int kOpenByExtApp1 = 1;
constexpr int kOpenByExtApp2 = 2;

class TreeViewItem : NonCopyable {
 public:
  explicit TreeViewItem(bool container) : isContainer_(container) {}
  virtual ~TreeViewItem() = default;

  // The base allows New memo, New folder, Cut, Copy and Paste.
  [[nodiscard]] virtual bool IsOperationEnabled(MemoSelectView* view, unsigned op) const;
  // Move / Copy into the selected node's folder; `errorText` gets a text for
  // the view to show, or stays empty for its generic message.
  [[nodiscard]] virtual bool Move(MemoManager* manager, MemoSelectView* view,
                                  std::u16string& errorText) = 0;
  [[nodiscard]] virtual bool Copy(MemoManager* manager, MemoSelectView* view,
                                  std::u16string& errorText) = 0;
  // True keeps the edited label.
  [[nodiscard]] virtual bool Rename(MemoManager* manager, MemoSelectView* view,
                                    std::u16string_view newName) = 0;
  // True: the view deletes the node.
  [[nodiscard]] virtual bool Delete(MemoManager* manager, MemoSelectView* view) = 0;
  [[nodiscard]] bool Encrypt(MemoManager* manager, MemoSelectView* view) {
    return ChangeEncryption(manager, view, true);
  }
  [[nodiscard]] bool Decrypt(MemoManager* manager, MemoSelectView* view) {
    return ChangeEncryption(manager, view, false);
  }
  // Encrypt and Decrypt: the note, or the notes below the folder.
  [[nodiscard]] virtual bool ChangeEncryption(MemoManager* manager, MemoSelectView* view,
                                              bool encrypt) = 0;
  [[nodiscard]] virtual bool ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) = 0;
  // 0 for folders and virtual folders, 1 for notes.
  virtual int GetSortOrder() const = 0;
  virtual int GetIcon(MemoSelectView* view, unsigned state) const = 0;
  // This node's part of a location (see MemoSelectView::GetURIString).
  [[nodiscard]] virtual bool GetLocationPart(MemoSelectView* view, std::u16string& part) const = 0;
  // Open in the editor (flags bit 0: load and switch) / preview beside the tree.
  [[nodiscard]] virtual bool OpenNote(MemoSelectView* view, unsigned flags);
  [[nodiscard]] virtual bool LoadNote(MemoSelectView* view, unsigned flags);
  // Lists the children; only containers have any.
  [[nodiscard]] virtual bool Expand(MemoSelectView* view);

  [[nodiscard]] bool IsContainer() const { return isContainer_; }
  QTreeWidgetItem* GetItemHandle() const { return itemHandle_; }
  void SetItemHandle(QTreeWidgetItem* handle) { itemHandle_ = handle; }

 protected:
  // The folder that Copy and Move go into: the selected node when it is a
  // folder, the selected note's folder otherwise.
  [[nodiscard]] static bool PasteTarget(MemoSelectView* view, NoteURI& dest);

 private:
  bool isContainer_;
  QTreeWidgetItem* itemHandle_ = nullptr;
};
