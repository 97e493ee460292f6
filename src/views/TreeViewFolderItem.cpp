/*
 * Carries out the user's commands on a folder and lists its contents into the tree. A folder keeps
 * no location: the commands ask the view for it from the node, so the node must be in place first.
 * Those that change the folder follow one order: settle the open note, take the location, collapse
 * the node, call the repository, then clear the editor if its note lay inside the old location.
 * Copying skips the collapse and the clearing. Expand fills the node from a directory listing,
 * while GetIcon and GetLocationPart read the state of the node.
 */
#include "views/TreeViewFolderItem.h"

#include <QDesktopServices>
#include <QTreeWidgetItem>
#include <QUrl>

#include "foundation/MessageBox.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "store/DirectoryList.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "store/URIOption.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

namespace {

// The save question before the folder changes; false when the user kept
// the note open.
bool CloseOpenNote(MemoManager* manager) {
  if (!manager || !manager->Host()) return true;
  return manager->Host()->CloseNote(true);
}

// The folder's location, then its node collapsed, so that no child node is
// left over what the repository is about to change.
bool LocateAndCollapse(MemoSelectView* view, TreeNode node, NoteURI& uri) {
  if (!view->GetURI(uri, node)) return false;
  view->CollapseNode(node);
  return true;
}

}  // namespace

bool TreeViewFolderItem::IsNoteRoot() const {
  // A top-level node is the root. An item with no node yet is not, and the null test also guards
  // parent().
  return GetItemHandle() != nullptr && GetItemHandle()->parent() == nullptr;
}

bool TreeViewFolderItem::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  // The root can be neither deleted, renamed, cut nor copied, but it still takes new and pasted
  // entries.
  switch (op) {
    case kOpDelete:
    case kOpRename:
    case kOpCut:
    case kOpCopy:
      return !IsNoteRoot();
    case kOpEncrypt:
    case kOpDecrypt:
    case kOpNewMemo:
    case kOpNewFolder:
    case kOpPaste:
    case kOpFind:
    case kOpExternalOpen:
      return true;
    default:
      return false;
  }
}

bool TreeViewFolderItem::CopyOrMove(MemoManager* manager, MemoSelectView* view,
                                    std::u16string& errorText, bool move) {
  if (!CloseOpenNote(manager)) return false;
  NoteURI source;
  if (!view->GetURI(source, GetItemHandle())) return false;
  // The destination is taken before the collapse, which may delete a
  // selected child of this folder.
  NoteURI dest;
  if (!PasteTarget(view, dest)) return false;
  // Only a move takes the folder away, so a copy leaves its node expanded.
  if (move) view->CollapseNode(GetItemHandle());
  TreeNode destNode = view->ShowItemByURI(dest, false, false);
  URIOption option;
  Repository& repository = Repository::Instance();
  const bool ok =
      move ? repository.Move(source, dest, option) : repository.Copy(source, dest, option);
  if (!ok) {
    // The one failure with a text of its own; for others `errorText` stays as it was passed in.
    if (GetLastError() == kErrorDestinationInsideSource)
      errorText.assign(Msg(kMsgDestinationInSource));
    return false;
  }
  // `source` still holds the location from before the move, which is the one the editor knows.
  if (move && manager) manager->ClearIfInside(source.View());
  std::u16string name;
  // Without a reported headline the source's own is used. If that cannot be had either, the work
  // on disk is done all the same, so the result is true and only the new node is missing.
  if (option.newHeadline) {
    name = *option.newHeadline;
  } else if (!repository.GetHeadline(source, name)) {
    return true;
  }
  if (destNode) view->InsertFolder(destNode, name);
  return true;
}

bool TreeViewFolderItem::Move(MemoManager* manager, MemoSelectView* view,
                              std::u16string& errorText) {
  return CopyOrMove(manager, view, errorText, true);
}

bool TreeViewFolderItem::Copy(MemoManager* manager, MemoSelectView* view,
                              std::u16string& errorText) {
  return CopyOrMove(manager, view, errorText, false);
}

bool TreeViewFolderItem::Rename(MemoManager* manager, MemoSelectView* view,
                                std::u16string_view newName) {
  if (IsNoteRoot()) return false;
  if (!CloseOpenNote(manager)) return false;
  NoteURI uri;
  if (!LocateAndCollapse(view, GetItemHandle(), uri)) return false;
  URIOption option;
  if (!Repository::Instance().Rename(uri, newName, option)) {
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
      ModalMessageBox(view, Msg(kMsgSameFolderName), kCaptionNerlo, MB_ICONWARNING);
    } else if (code == ERROR_NO_DATA) {
      ModalMessageBox(view, Msg(kMsgNoFolderName), kCaptionNerlo, MB_ICONWARNING);
    } else {
      ModalMessageBox(view, FormatW(Msg(kMsgRenameFolderFailed), {code}), kCaptionNerlo,
                      MB_ICONERROR);
    }
    return false;
  }
  // `uri` was read before the rename, so it matches the old name that an open note still carries.
  if (manager) manager->ClearIfInside(uri.View());
  return true;
}

bool TreeViewFolderItem::Delete(MemoManager* manager, MemoSelectView* view) {
  if (IsNoteRoot()) return false;
  // Confirmed before CloseOpenNote, so that Cancel here does not close the open note.
  if (ModalMessageBox(view, Msg(kMsgDeleteFolderQuestion), Msg(kMsgDeleteFolder),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  if (!CloseOpenNote(manager)) return false;
  NoteURI uri;
  if (!LocateAndCollapse(view, GetItemHandle(), uri)) return false;
  URIOption option;
  if (!Repository::Instance().Delete(uri, option)) {
    switch (GetLastError()) {
      case kErrorForeignFile:
        ModalMessageBox(view, Msg(kMsgFilesNotMemos), kCaptionNerlo, MB_ICONWARNING);
        break;
      case kErrorRemoveFileFailed:
        ModalMessageBox(view, Msg(kMsgRemoveFileFailed), kCaptionNerlo, MB_ICONERROR);
        break;
      case kErrorRemoveDirectoryFailed:
        ModalMessageBox(view, Msg(kMsgRemoveDirectoryFailed), kCaptionNerlo, MB_ICONERROR);
        break;
      default:
        ModalMessageBox(view, Msg(kMsgDeleteMemoFailed), kCaptionNerlo, MB_ICONERROR);
        break;
    }
    return false;
  }
  if (manager) manager->ClearIfInside(uri.View());
  return true;
}

bool TreeViewFolderItem::ChangeEncryption(MemoManager* manager, MemoSelectView* view,
                                          bool encrypt) {
  // Nothing is converted for the root, yet true is returned: like the Cancel branches below, it is
  // no failure to report.
  if (IsNoteRoot()) return true;
  if (ModalMessageBox(view, Msg(encrypt ? kMsgEncryptFolderQuestion : kMsgDecryptFolderQuestion),
                      Msg(encrypt ? kMsgEncryptFiles : kMsgDecryptFiles),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    return true;
  }
  if (!CloseOpenNote(manager)) return true;
  NoteURI uri;
  if (!LocateAndCollapse(view, GetItemHandle(), uri)) return false;
  URIOption option(URIOption::kEncrypted);
  option.encrypted = encrypt;
  if (Repository::Instance().SetOption(uri, option)) {
    if (manager) manager->ClearIfInside(uri.View());
    return true;
  }
  DWORD code = GetLastError();
  if (code == kErrorNoPassword) {
    ModalMessageBox(view, Msg(kMsgGetPasswordFailed), kCaptionNerlo, MB_ICONINFORMATION);
    return true;
  }
  // Some notes may have been converted before the failure, so an editor on a note in here is
  // cleared as after success.
  if (manager) manager->ClearIfInside(uri.View());
  ModalMessageBox(view, Msg(encrypt ? kMsgSomeNotEncrypted : kMsgSomeNotDecrypted), kCaptionNerlo,
                  MB_ICONERROR);
  SetLastError(code);
  return false;
}

bool TreeViewFolderItem::ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) {
  (void)manager;
  if (kind != kOpenByAssociation) return false;
  std::u16string path = RootFolder();
  path.append(u"\\");
  path.append(view->GetPathOfItem(GetItemHandle()));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(HostPath(path)));
}

bool TreeViewFolderItem::ShownExpanded(MemoSelectView* view, unsigned state) const {
  (void)view;
  // The transition bits go before the control's own state, and collapsing before expanding: state
  // 24 (both bits) gives false.
  if (state & kIconCollapsing) return false;
  return (state & kIconExpanding) || (GetItemHandle() && GetItemHandle()->isExpanded());
}

int TreeViewFolderItem::GetIcon(MemoSelectView* view, unsigned state) const {
  if (state & kIconInserting) return kImageFolder;
  const bool expanded = ShownExpanded(view, state);
  // kIconUnmarked wins over both sources of the mark: state 4 on the clipboard's own item gives an
  // unmarked icon, while state 10 (marked and expanding) gives kImageFolderOpenMarked.
  const bool marked =
      !(state & kIconUnmarked) && ((state & kIconMarked) || view->ClipboardItem() == this);
  if (marked) return expanded ? kImageFolderOpenMarked : kImageFolderMarked;
  return expanded ? kImageFolderOpen : kImageFolder;
}

bool TreeViewFolderItem::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  if (!GetItemHandle()) return false;
  if (IsNoteRoot()) {
    part.assign(u"default");
    return true;
  }
  part = FromQ(GetItemHandle()->text(0));
  return true;
}

bool TreeViewFolderItem::Expand(MemoSelectView* view) {
  TreeNode node = GetItemHandle();
  std::u16string prefix;
  if (!node || !view->GetURIString(prefix, node)) return false;
  std::u16string pattern = RootFolder();
  pattern.append(u"\\");
  pattern.append(view->GetPathOfItem(node));
  // Appended with no separator, so the item's path must end in a backslash: `Work\` gives
  // `Work\*.*`, but `Work` would give `Work*.*` and match its siblings.
  pattern.append(u"*.*");
  DirectoryList list;
  if (!list.Init(DirectoryList::kMakeURI | DirectoryList::kGetTitle, prefix)) return false;
  bool listed = list.Load(pattern);
  // What an interrupted save or conversion left here is finished or shown
  // as a note of its own, and the folder listed again. The listing tells
  // whether there can be any (a second pass over a folder of many notes
  // cost a tenth of opening it).
  if (list.SawLeftoverNames()) {
    // The result is ignored, so a failed recovery does not by itself keep the folder from opening.
    if (NoteURI folder; folder.Init(prefix)) (void)Repository::Instance().RecoverLeftovers(folder);
    if (listed) listed = list.Load(pattern);
  }
  if (!listed) return false;
  // Whether a note lies inside the root is asked of the folders on its
  // path: the same question for every note of this folder, asked once.
  bool haveChecked = false;
  std::u16string checkedFolder;
  view->BeginAppend(node);
  // The destructor calls EndAppend on each way out, the early returns in the loop included, so
  // BeginAppend does not stay unmatched.
  struct Append {
    MemoSelectView* view;
    ~Append() { view->EndAppend(); }
  } append{view};
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.IsFolder(i)) {
      if (!view->InsertContainerItem(node, list.GetFileName(i), new TreeViewFolderItem, true)) {
        return false;
      }
    } else {
      NoteURI uri;
      if (!uri.Init(list.GetURI(i))) return false;
      const std::u16string path = uri.GetFilePath();
      const std::size_t cut = path.rfind(u'\\');
      // The folder part keeps its backslash: in `C:\a\b.txt` the last one is at 4, so the first 5
      // characters, `C:\a\`, are compared. A path with none gives an empty part.
      const std::u16string_view folder =
          std::u16string_view(path).substr(0, cut == std::u16string::npos ? 0 : cut + 1);
      if (!haveChecked || folder != checkedFolder) {
        // With 300 notes in one folder that passes, the first runs the check and the other 299
        // reuse it. A failed check is not remembered, so the next note asks again.
        haveChecked = CheckPathInsideRoot(RootFolder(), path);
        checkedFolder.assign(haveChecked ? folder : std::u16string_view());
      }
      if (!view->InsertNoteItem(node, uri, list.GetTitle(i), true, false, haveChecked, path)) {
        return false;
      }
    }
  }
  return true;
}
