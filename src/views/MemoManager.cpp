#include "views/MemoManager.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QTimer>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/SecureBuffer.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/NoteViewState.h"
#include "store/PlainMemoNote.h"
#include "store/Repository.h"
#include "ui/CommandIds.h"
#include "ui/ModalMessageBox.h"
#include "ui/SipState.h"
#include "views/MemoDetailsView.h"
#include "views/MemoSelectView.h"
#include "views/NewFolderDialog.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

namespace {

// Reports of one outside save (a new file, a rename, a removal) come in a
// burst; the check runs once after it.
constexpr int kCheckDelayMs = 100;
// How soon a check put off by a dialog or menu is tried again.
constexpr int kBusyRetryMs = 500;

// The editor's location parsed; false without one.
bool ShownURI(const MemoDetailsView* view, NoteURI& uri) {
  const char16_t* location = view ? view->GetLocation() : nullptr;
  return location && uri.Init(location);
}

// The full path of the note at `location`; empty when it has none.
std::u16string FullPathOf(const char16_t* location) {
  NoteURI uri;
  if (!location || !uri.Init(location)) return {};
  std::u16string path;
  if (!Repository::Instance().GetPhysicalPath(uri, path)) return {};
  return path;
}

}  // namespace

MemoManager::MemoManager() = default;
MemoManager::~MemoManager() = default;

void MemoManager::RememberFile() {
  haveStamp_ = false;
  const std::u16string path = detailsView_ ? FullPathOf(detailsView_->GetLocation()) : u"";
  if (!path.empty()) haveStamp_ = GetFileStamp(path, &loadedStamp_);
  WatchShownFile();
}

void MemoManager::WatchShownFile() {
  const std::u16string path = detailsView_ ? FullPathOf(detailsView_->GetLocation()) : u"";
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    checkTimer_ = std::make_unique<QTimer>();
    checkTimer_->setSingleShot(true);
    checkTimer_->setInterval(kCheckDelayMs);
    QObject::connect(checkTimer_.get(), &QTimer::timeout, checkTimer_.get(),
                     [this] { CheckOutsideChange(); });
    auto later = [this] { checkTimer_->start(kCheckDelayMs); };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, checkTimer_.get(), later);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, checkTimer_.get(),
                     later);
    // Coming back to the window after working elsewhere shows the note as
    // it is now.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QObject::connect(app, &QGuiApplication::applicationStateChanged, checkTimer_.get(),
                       [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) CheckOutsideChange();
                       });
    }
  }
  // The file itself (changes written in place) and its folder (a save that
  // renames a new file over it, a removal, a rename).
  QStringList wanted;
  if (!path.empty()) {
    const QString file = HostPath(path);
    wanted << QFileInfo(file).absolutePath();
    if (QFileInfo::exists(file)) wanted << file;
  }
  QStringList watched = watcher_->files() + watcher_->directories();
  for (const QString& old : watched) {
    if (!wanted.contains(old)) watcher_->removePath(old);
  }
  for (const QString& now : wanted) {
    if (!watched.contains(now)) watcher_->addPath(now);
  }
}

MemoManager::DiskState MemoManager::CompareWithDisk() const {
  if (!haveStamp_ || !detailsView_) return DiskState::kSame;
  const std::u16string path = FullPathOf(detailsView_->GetLocation());
  if (path.empty()) return DiskState::kSame;
  FILE_STAMP now;
  if (!GetFileStamp(path, &now)) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? DiskState::kRemoved
                                                                        : DiskState::kSame;
  }
  return now == loadedStamp_ ? DiskState::kSame : DiskState::kChanged;
}

void MemoManager::CheckOutsideChange() {
  if (!detailsView_ || !detailsView_->GetLocation()) return;
  const DiskState state = CompareWithDisk();
  if (state == DiskState::kChanged && InNestedInteraction()) {
    // Not behind a dialog or menu (its code may act on the text shown).
    if (checkTimer_) checkTimer_->start(kBusyRetryMs);
    return;
  }
  if (state == DiskState::kChanged && !detailsView_->IsModified()) {
    NoteURI uri;
    if (ShownURI(detailsView_, uri) && LoadNote(uri, 0) && host_) host_->SetTitle(&uri);
  }
  // A file renamed over the note (or removed and made again) is a new
  // file to watch.
  WatchShownFile();
}

void MemoManager::FollowMove(std::u16string_view from, std::u16string_view to) {
  const char16_t* location = detailsView_ ? detailsView_->GetLocation() : nullptr;
  if (!location || !haveStamp_ || from.empty()) return;
  const std::u16string_view current(location);
  std::u16string moved;
  if (current == from) {
    moved = to;
  } else if (from.back() == u'/' && current.size() > from.size() &&
             current.substr(0, from.size()) == from) {
    moved = std::u16string(to) + std::u16string(current.substr(from.size()));
  } else {
    return;
  }
  NoteURI uri;
  std::u16string path;
  FILE_STAMP stamp;
  if (!uri.Init(moved) || !Repository::Instance().GetPhysicalPath(uri, path) ||
      !GetFileStamp(path, &stamp) || stamp.device != loadedStamp_.device ||
      stamp.inode != loadedStamp_.inode) {
    return;
  }
  // The stamp stays the loaded one: a change made with the rename is still
  // found before the next save.
  detailsView_->SetLocation(uri.View());
  WatchShownFile();
  if (host_) host_->SetTitle(&uri);
}

bool MemoManager::ConfirmOutsideChange(DiskState state, int* answer, bool& asNew) {
  asNew = false;
  if (state == DiskState::kRemoved) {
    const int reply = ModalMessageBox(selectView_, Msg(kMsgRemovedOnDisk), Msg(kMsgConfirm),
                                      (answer ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (reply == IDYES) return true;
    if (answer) *answer = reply == IDNO ? IDNO : IDCANCEL;
    return false;
  }
  const std::u16string_view choices[] = {Msg(kMsgReload), Msg(kMsgOverwrite),
                                         Msg(kMsgSaveAsNewMemo)};
  // Nothing is lost by the default: the typed text goes to a new note.
  const int choice = ModalChoiceBox(selectView_, Msg(kMsgChangedOnDisk), Msg(kMsgConfirm),
                                    MB_ICONWARNING | MB_DEFBUTTON3, choices);
  switch (choice) {
    case 1:
      return true;
    case 2:
      asNew = true;
      return true;
    case 0: {
      // A note that cannot be read now (its password refused, a file half
      // written) leaves the typed text where it is.
      NoteURI uri;
      const bool reloaded = ShownURI(detailsView_, uri) && LoadNote(uri, kAskPassword);
      if (reloaded && host_) host_->SetTitle(&uri);
      if (answer) *answer = reloaded ? IDNO : IDCANCEL;
      return false;
    }
    default:
      if (answer) *answer = IDCANCEL;
      return false;
  }
}

void MemoManager::Init(ViewHost* host, MemoDetailsView* details, MemoSelectView* select,
                       PasswordManager* passwordManager) {
  host_ = host;
  detailsView_ = details;
  selectView_ = select;
  passwordManager_ = passwordManager;
  if (selectView_) selectView_->SetMemoManager(this);
  if (detailsView_) detailsView_->SetMemoManager(this);
}

bool MemoManager::Load(const NoteURI& uri) { return LoadNote(uri, kAskPassword | kShowFailure); }

bool MemoManager::LoadNote(const NoteURI& uri, unsigned how) {
  const bool quiet = (how & kAskPassword) == 0;
  std::unique_ptr<MemoNote> note = NoteFromURI(uri);
  if (!note) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (quiet && note->IsEncrypted() && !(passwordManager_ && passwordManager_->HasPassword())) {
    SetLastError(ERROR_INVALID_PASSWORD);
    return false;
  }
  // The stamp is taken before the text is read: a change made while
  // reading then shows as a change, never the other way round.
  FILE_STAMP stamp;
  const bool stamped = GetFileStamp(note->GetFullPath(), &stamp);
  // The bytes as on disk (decrypted); the editor decodes them as it takes
  // them in.
  SecureBytes bytes;
  bool ok = note->GetMemoBodyA(passwordManager_, bytes);
  // A wrong password: the password manager asks again.
  while (!quiet && !ok && GetLastError() == ERROR_INVALID_PASSWORD) {
    ok = note->GetMemoBodyA(passwordManager_, bytes);
  }
  if (!ok && !(how & kShowFailure)) return false;
  if (!ok) {
    DWORD code = GetLastError();
    // A damaged file is told apart: asking for the password again would not help.
    detailsView_->SetMemo(Msg(code == ERROR_FILE_CORRUPT ? kMsgMemoDamaged : kMsgCantOpenMemo), 0,
                          true);
    // The message is not the text of the note shown before: kept under that
    // note's location, an edit of it would be saved over that note.
    detailsView_->SetLocation(static_cast<const char16_t*>(nullptr));
    RememberFile();
    SetLastError(code);
    return false;
  }
  std::int32_t caret = 0;
  if (!ReadViewState(RootFolder(), note->GetMemoPath(), caret)) caret = 0;
  bool readOnly = Property::Instance().openReadOnly != 0;
  if (!readOnly) {
    bool attribute = false;
    if (!note->IsReadOnly(attribute)) return false;
    readOnly = attribute;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  detailsView_->SetMemoBytes(text, caret, readOnly);
  detailsView_->SetLocation(uri.View());
  RememberFile();
  loadedStamp_ = stamp;
  haveStamp_ = stamped;
  // The edit control turns a lone CR, mixed line ends and a few separators
  // into its own line breaks. A note it cannot give back as it was is shown
  // read-only, so that no save rewrites the bytes it dropped.
  if (!readOnly && !detailsView_->ShowsExactlyBytes(text)) {
    detailsView_->SetReadOnly(true);
    ShowMessageBox(Msg(kMsgKeptReadOnly), kCaptionNerlo, MB_OK | MB_ICONINFORMATION);
  }
  return true;
}

void MemoManager::StoreCaret() {
  if (!Property::Instance().keepCaret || !detailsView_) return;
  const char16_t* location = detailsView_->GetLocation();
  if (!location || detailsView_->GetCaretIndex() == detailsView_->GetLoadedCaretIndex()) return;
  NoteURI uri;
  if (!uri.Init(location)) return;
  (void)WriteViewState(RootFolder(), uri.GetFilePath(), detailsView_->GetCaretIndex());
}

bool MemoManager::CreateNewNote(std::u16string_view text, const NoteURI* model,
                                const std::u16string* inFolder) {
  // The folder of the tree's selection; the root folder when nothing (or a
  // virtual folder) is selected.
  std::u16string folderPath;
  NoteURI selected;
  if (inFolder) {
    folderPath = *inFolder;
  } else if (selectView_ && selectView_->GetURI(selected) &&
             selected.GetRepositoryName() == u"default") {
    NoteURI folder = selected;
    if (selected.IsLeaf() && !selected.GetParent(folder)) return false;
    folderPath = folder.GetFilePath();
  }
  TreeNode folderNode =
      selectView_ ? selectView_->ShowItemByPath(folderPath, false, true) : nullptr;
  if (!folderNode) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::unique_ptr<MemoNote> note;
  if (model) {
    std::unique_ptr<MemoNote> modelNote = NoteFromURI(*model);
    if (!modelNote) return false;
    note = modelNote->GetNewInstance();
  } else {
    note = std::make_unique<PlainMemoNote>();
  }
  if (!note) return false;
  std::u16string headline;
  if (!note->InitNewMemo(folderPath, text, headline)) return false;
  NoteURI uri;
  if (!note->GetURI(uri)) return false;
  selectView_->InsertNoteItem(folderNode, uri, headline, false, false);
  detailsView_->SetLocation(uri.View());
  return true;
}

bool MemoManager::Save(int* answer, bool createAnew) {
  if (answer) *answer = IDOK;
  if (!detailsView_->IsModified() || detailsView_->IsReadOnly()) {
    StoreCaret();
    return true;
  }
  if (answer) {
    if (Property::Instance().disableSaveDlg) {
      *answer = IDOK;
    } else {
      *answer = ModalMessageBox(selectView_, Msg(kMsgMemoModified), Msg(kMsgConfirm),
                                MB_YESNOCANCEL | MB_ICONQUESTION);
      if (*answer == IDNO || *answer == IDCANCEL) return true;
    }
  }
  // A file changed or removed by another program since it was loaded is
  // not overwritten without a question. The password time-out saves into a
  // new note and leaves the file alone, so it has nothing to ask.
  bool asNew = false;
  if (!createAnew && detailsView_->GetLocation()) {
    const DiskState state = CompareWithDisk();
    if (state != DiskState::kSame && !ConfirmOutsideChange(state, answer, asNew)) return true;
  }
  SecureText text;
  if (!detailsView_->GetMemo(text)) return false;

  if (asNew) {
    // Beside the note whose file changed, of the same kind.
    NoteURI model;
    NoteURI folder;
    if (!ShownURI(detailsView_, model) || !model.GetParent(folder)) return false;
    const std::u16string folderPath = folder.GetFilePath();
    if (!CreateNewNote(text.view(), &model, &folderPath)) return false;
  } else if (createAnew && detailsView_->GetLocation()) {
    NoteURI model;
    if (!model.Init(detailsView_->GetLocation())) return false;
    if (!CreateNewNote(text.view(), &model)) return false;
  } else if (!detailsView_->GetLocation()) {
    if (!CreateNewNote(text.view(), nullptr)) return false;
    if (host_) host_->SetTitle(nullptr);
  }

  const std::u16string oldLocation(detailsView_->GetLocation());
  NoteURI uri;
  if (!uri.Init(oldLocation)) return false;
  NoteURI newUri;
  std::u16string headline;
  if (!Repository::Instance().Update(uri, text.view(), newUri, headline)) return false;
  detailsView_->ResetModify();
  // The note is saved; a tree item that cannot follow keeps its old label
  // until the tree is read again.
  if (selectView_) (void)selectView_->UpdateNoteItem(oldLocation, newUri, headline);
  if (host_) host_->EnableCommand(kCmdSave, false);
  detailsView_->SetLocation(newUri.View());
  RememberFile();
  if (host_) host_->SetTitle(&newUri);
  StoreCaret();
  return true;
}

void MemoManager::Clear() {
  if (detailsView_) detailsView_->Clear();
  RememberFile();
  // No note is shown any more, so none may be named in the title either
  // (a deleted note, one cleared by the password time-out).
  if (host_) host_->SetTitle(nullptr);
}

bool MemoManager::IsCurrentNote(std::u16string_view uri) const {
  const char16_t* location = detailsView_ ? detailsView_->GetLocation() : nullptr;
  return location && WcsICmp(location, uri) == 0;
}

void MemoManager::ClearIfInside(std::u16string_view folderUri) {
  const char16_t* location = detailsView_ ? detailsView_->GetLocation() : nullptr;
  if (!location || folderUri.empty()) return;
  std::u16string_view current(location);
  if (current.size() >= folderUri.size() &&
      WcsICmp(current.substr(0, folderUri.size()), folderUri) == 0) {
    Clear();
    if (host_) host_->SetTitle(nullptr);
  }
}

bool MemoManager::NewFolder(QWidget* owner, TreeViewItem* item) {
  SipInfo sip;
  const bool sipKnown = GetSipInfo(&sip);
  SetSipVisible(true);
  std::u16string name;
  int result = 0;
  {
    NewFolderDialog dialog(owner);
    result = dialog.exec();
    name = dialog.Name();
  }
  if (sipKnown) SetSipVisible(sip.on);
  if (result != QDialog::Accepted) return true;

  TrimTrailingSpaces(name);
  StripTrailingBackslashes(name);
  // The name becomes one label of the tree, and a label must be exactly the
  // folder's name: no separators, no "." or "..".
  if (name.empty() || name == u"." || name == u".." ||
      name.find_first_of(u"\\/") != std::u16string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::u16string path;
  TreeNode node = selectView_->GetCurrentFolder(path, item);
  std::u16string dir = RootFolder();
  dir.append(u"\\");
  dir.append(path);
  dir.append(name);
  if (!CreateDirectoryW(dir)) return false;
  selectView_->InsertFolder(node, name);
  return true;
}

bool MemoManager::GetCurrentFolderPath(std::u16string& path) const {
  path.clear();
  NoteURI uri;
  bool have = false;
  if (detailsView_ && detailsView_->GetLocation()) have = uri.Init(detailsView_->GetLocation());
  if (!have && selectView_) have = selectView_->GetURI(uri);
  if (!have || uri.GetRepositoryName() != u"default") return true;
  NoteURI folder = uri;
  if (uri.IsLeaf() && !uri.GetParent(folder)) return false;
  path = folder.GetFilePath();
  StripTrailingBackslashes(path);
  return true;
}

void MemoManager::SetSearchEngine(std::unique_ptr<SearchEngine> engine) {
  searchEngine_ = std::move(engine);
}

void MemoManager::SelectAll() {
  if (detailsView_) detailsView_->SelectAll();
}

bool MemoManager::Search(bool fromTop, bool forward, bool showMessage) {
  return detailsView_ && detailsView_->Search(fromTop, forward, showMessage);
}
