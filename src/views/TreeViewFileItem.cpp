/*
 * Carries out the user's commands on one note: the stored location goes to the Repository
 * singleton, and the tree and the editor are brought into step around that call. `location_` and
 * `isEncrypted_` are the shared state, and SetURI sets both, so it must run before a command;
 * Rename and ChangeEncryption call it again when the repository reports a new location. Copy and
 * Move share CopyTo, and Move then deletes the original. OpenNote and LoadNote change nothing here
 * and hand the location to the view's host.
 */
#include "views/TreeViewFileItem.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "foundation/MessageBox.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/NoteViewState.h"
#include "store/Repository.h"
#include "store/URIOption.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoDetailsView.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

namespace {

bool TwoPanes(MemoManager* manager) {
  // A missing manager or host counts as one pane. Callers rely on the null check: they use
  // `manager` unchecked once this has returned true.
  return manager && manager->Host() && manager->Host()->TwoPanesOn();
}

}  // namespace

bool TreeViewFileItem::SetURI(const NoteURI& uri) {
  location_ = uri;
  isEncrypted_ = Repository::Instance().IsEncrypted(uri);
  return true;
}

bool TreeViewFileItem::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  // `op` must be a single bit: a combination such as kOpCut | kOpCopy (192) matches no case and is
  // refused.
  switch (op) {
    case kOpEncrypt:
    case kOpExternalOpen:
      return !isEncrypted_;
    case kOpDecrypt:
      return isEncrypted_;
    case kOpDelete:
    case kOpRename:
    case kOpNewMemo:
    case kOpNewFolder:
    case kOpCut:
    case kOpCopy:
    case kOpPaste:
      return true;
    default:
      return false;
  }
}

bool TreeViewFileItem::Copy(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) {
  (void)manager, (void)errorText;
  NoteURI copied;
  return CopyTo(view, copied);
}

bool TreeViewFileItem::CopyTo(MemoSelectView* view, NoteURI& copied) {
  NoteURI dest;
  if (!PasteTarget(view, dest)) return false;
  TreeNode destNode = view->ShowItemByURI(dest, false, false);
  URIOption option;
  if (!Repository::Instance().Copy(location_, dest, option)) return false;
  // `copied` stays as the caller passed it when the repository reports no new location; Move then
  // sees an invalid one and skips the caret.
  if (option.newUri) copied = *option.newUri;
  // The copy is already made; without a destination node or a headline only the tree insert is
  // left out.
  if (destNode && option.newUri && option.newHeadline) {
    view->InsertNoteItem(destNode, *option.newUri, *option.newHeadline, false, false);
  }
  return true;
}

bool TreeViewFileItem::Move(MemoManager* manager, MemoSelectView* view, std::u16string& errorText) {
  (void)errorText;
  NoteURI copied;
  if (!CopyTo(view, copied)) return false;
  // Runs after the copy, so a failed copy leaves the editor as it was.
  if (TwoPanes(manager) && manager->IsCurrentNote(location_.View())) manager->Clear();
  // A note is moved as a copy and a delete; its caret position goes with
  // the text to the copy before the delete takes the view-state file.
  Repository& repository = Repository::Instance();
  std::u16string from;
  std::u16string to;
  // A condition that fails here costs only the caret position; the move goes on to the delete.
  if (Property::Instance().keepCaret && copied.IsValid() &&
      repository.GetPhysicalPath(location_, from) && repository.GetPhysicalPath(copied, to)) {
    MoveViewState(from, to);
  }
  URIOption option;
  return repository.Delete(location_, option);
}

bool TreeViewFileItem::Rename(MemoManager* manager, MemoSelectView* view,
                              std::u16string_view newName) {
  (void)view;
  URIOption option;
  if (Repository::Instance().Rename(location_, newName, option)) {
    // Asked before SetURI replaces `location_`, because the editor still knows the note by its old
    // name.
    const bool wasCurrent = manager && manager->IsCurrentNote(location_.View());
    if (option.newUri) SetURI(*option.newUri);
    // The open note moved with its file: a later save must go to the new name,
    // and the title, which names the note by its file, follows.
    if (wasCurrent && manager->GetDetailsView()) {
      manager->GetDetailsView()->SetLocation(location_.View());
      if (ViewHost* host = manager->Host()) host->SetTitle(&location_);
    }
    return true;
  }
  // Read at once and put back at the end: the message boxes in between may overwrite the last
  // error.
  DWORD code = GetLastError();
  switch (code) {
    case ERROR_ALREADY_EXISTS:
      ModalMessageBox(view, Msg(kMsgSameFileName), kCaptionNerlo, MB_ICONWARNING);
      break;
    case ERROR_NO_DATA:
      ModalMessageBox(view, Msg(kMsgNoFileName), kCaptionNerlo, MB_ICONWARNING);
      break;
    case kErrorRandomNameRename:
      // A note under a random name keeps its name: nothing changed, and the
      // label goes back to the headline it really has.
      break;
    default:
      ModalMessageBox(view, FormatW(Msg(kMsgRenameFileFailed), {code}), kCaptionNerlo,
                      MB_ICONERROR);
      break;
  }
  SetLastError(code);
  return false;
}

bool TreeViewFileItem::Delete(MemoManager* manager, MemoSelectView* view) {
  (void)view;
  if (ModalMessageBox(view, Msg(kMsgDeleteMemoQuestion), Msg(kMsgDeleteMemo),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  // Emptied before the delete, so the editor does not go on showing a note whose file is gone.
  if (TwoPanes(manager) && manager->IsCurrentNote(location_.View())) manager->Clear();
  URIOption option;
  if (!Repository::Instance().Delete(location_, option)) {
    ModalMessageBox(view, Msg(kMsgDeleteMemoFailed), kCaptionError, MB_ICONERROR);
    return false;
  }
  return true;
}

bool TreeViewFileItem::ChangeEncryption(MemoManager* manager, MemoSelectView* view, bool encrypt) {
  // Already in the wanted state: success without a prompt or a repository call.
  if (isEncrypted_ == encrypt) return true;
  const std::u16string oldLocation(location_.View());
  if (TwoPanes(manager) && manager->IsCurrentNote(oldLocation)) {
    // The user kept the note open (Cancel, or a failed save): leave it alone.
    if (!manager->Host()->CloseNote(true)) return true;
  }
  URIOption option(URIOption::kEncrypted);
  option.encrypted = encrypt;
  if (!Repository::Instance().SetOption(location_, option)) {
    DWORD code = GetLastError();
    if (code == kErrorSourceLeftBehind) {
      ModalMessageBox(view, Msg(encrypt ? kMsgPlainLeftBehind : kMsgCryptedLeftBehind),
                      kCaptionNerlo, MB_ICONWARNING);
    } else {
      ModalMessageBox(view, Msg(encrypt ? kMsgSomeNotEncrypted : kMsgSomeNotDecrypted),
                      kCaptionNerlo, MB_ICONERROR);
    }
    SetLastError(code);
    return false;
  }
  // The editor still showing the old file (reloaded after "No") would save
  // to a name that is gone.
  if (manager && manager->IsCurrentNote(oldLocation)) manager->Clear();
  if (option.newUri) SetURI(*option.newUri);
  // SetURI has asked the repository already, but it runs only when a new location was reported;
  // this keeps the flag right in the other case too.
  isEncrypted_ = encrypt;
  std::u16string headline = option.newHeadline ? *option.newHeadline : std::u16string();
  if (!view->UpdateItemStatusNotify(this, headline)) {
    ModalMessageBox(view, u"UpdateItemStatusNotify failed", u"DEBUG", MB_OK);
    return false;
  }
  return true;
}

bool TreeViewFileItem::ExternalOpen(MemoManager* manager, MemoSelectView* view, int kind) {
  (void)manager, (void)view;
  std::u16string path;
  if (!Repository::Instance().GetPhysicalPath(location_, path)) return false;
  const QString hostFile = HostPath(path);
  if (kind == kOpenByAssociation) return QDesktopServices::openUrl(QUrl::fromLocalFile(hostFile));
  const std::u16string& program =
      kind == kOpenByExtApp1 ? Property::Instance().extApp1 : Property::Instance().extApp2;
  // An unknown kind is refused here: kind 5 has picked extApp2 above, as everything but
  // kOpenByExtApp1 does, and stops at this test.
  if ((kind != kOpenByExtApp1 && kind != kOpenByExtApp2) || program.empty()) return false;
  // The program gets the file as its one argument; no shell sees the name.
  return QProcess::startDetached(HostPath(program), {hostFile});
}

int TreeViewFileItem::GetIcon(MemoSelectView* view, unsigned state) const {
  (void)view;
  // Inserting wins over marked: state 3 (inserting and marked) on a plain note gives
  // kImagePlainNote.
  const bool marked = !(state & kIconInserting) && (state & kIconMarked);
  if (isEncrypted_) return marked ? kImageCryptNoteMarked : kImageCryptNote;
  return marked ? kImagePlainNoteMarked : kImagePlainNote;
}

bool TreeViewFileItem::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  if (!location_.IsValid()) return false;
  // A note gives its whole location, where a folder below the root gives only its label.
  part.assign(location_.View());
  return true;
}

bool TreeViewFileItem::OpenNote(MemoSelectView* view, unsigned flags) {
  ViewHost* host = view->Host();
  // Without a host nothing is opened, yet the call still reports success.
  if (host) host->OpenNote(location_.View(), flags);
  return true;
}

bool TreeViewFileItem::LoadNote(MemoSelectView* view, unsigned flags) {
  ViewHost* host = view->Host();
  if (host) host->PreviewNote(location_.View(), (flags & 1) != 0);
  return true;
}
