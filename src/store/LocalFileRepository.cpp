#include "store/LocalFileRepository.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/DirectoryScanner.h"
#include "foundation/DiskFile.h"
#include "foundation/FolderOps.h"
#include "foundation/NoteType.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "platform/FolderEntries.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/CryptFolderScanner.h"
#include "store/CryptedMemoNote.h"
#include "store/MemoNote.h"
#include "store/NoteFileLock.h"
#include "store/NoteTempFiles.h"
#include "store/NoteURI.h"
#include "store/NoteViewState.h"
#include "store/PlainMemoNote.h"
#include "store/Repository.h"
#include "store/URIOption.h"

namespace {

constexpr std::u16string_view kRootTitle = u"[root]";
constexpr std::u16string_view kTmpExtension = u".tmp";

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Runs `step` and puts back the error code that was set before it.
template <typename F>
void KeepingError(F step) {
  DWORD error = GetLastError();
  step();
  SetLastError(error);
}

bool EndsWithRandomName(std::u16string_view uri) {
  return uri.size() >= 5 && EndsWith(uri, u".chs");
}

SecureBytes ToDeviceBytes(std::u16string_view text) {
  // A page that cannot encode gives no bytes, as it always has.
  SecureBytes bytes;
  if (!ConvertToMultiByte(text, bytes)) bytes.clear();
  return bytes;
}

// A free 16-digit ".chs" name in the folder `folderFullPath` (ending with
// "\"). The generator is the C library's, which CryptManager::Init seeds.
std::u16string RandomFileName(std::u16string_view folderFullPath) {
  for (;;) {
    std::u16string name;
    for (int group = 0; group < 4; ++group) name += FormatW(u"%04d", {std::rand() % 10000});
    name += u".chs";
    if (!FileExists(std::u16string(folderFullPath) + name)) return name;
  }
}

}  // namespace

LocalFileRepository::LocalFileRepository(std::u16string_view root, const RepositoryOptions* options,
                                         const Repository* owner)
    : root_(root), options_(options), owner_(owner) {}

PasswordManager* LocalFileRepository::GetPasswordManager() const {
  return owner_ ? owner_->GetPasswordManager() : nullptr;
}

bool LocalFileRepository::GetPhysicalPath(const NoteURI& uri, std::u16string& path) {
  if (!uri.IsValid()) return Fail(ERROR_INVALID_DATA);
  const std::u16string relative = uri.GetFilePath();
  // Every operation finds its files here: a location that leads out of the
  // root folder (a ".." segment, a linked folder) is refused for all.
  if (!CheckPathInsideRoot(root_, relative)) return false;
  path = root_ + u'\\' + relative;
  return true;
}

bool LocalFileRepository::GetHeadline(const NoteURI& uri, std::u16string& headline) {
  if (!uri.IsValid()) return Fail(ERROR_INVALID_DATA);
  if (EndsWithRandomName(uri.View())) {
    // A random name says nothing: the title is the headline of the text.
    CryptedMemoNote note;
    if (!note.SetMemoPath(uri.GetFilePath())) return false;
    SecureText text;
    if (!note.GetMemoBody(GetPasswordManager(), text)) return false;
    headline = ExtractHeadline(text.view());
    return true;
  }
  std::u16string base = uri.GetBaseName();
  if (base.empty()) {
    headline.assign(kRootTitle);
  } else {
    if (uri.IsLeaf() && base.size() > 4) base.resize(base.size() - 4);
    headline = std::move(base);
  }
  return true;
}

bool LocalFileRepository::GetOption(const NoteURI& uri, URIOption& option) {
  if (!uri.IsValid()) return Fail(ERROR_INVALID_DATA);
  std::u16string_view s = uri.View();
  if (option.flags & URIOption::kKind) {
    if (!s.empty() && s.back() == u'/') {
      option.valid = true;
      option.folder = true;
    } else if (s.size() >= 4 && (EndsWithNoCase(s, u".txt") || EndsWithNoCase(s, u".chi") ||
                                 EndsWithNoCase(s, u".chs"))) {
      option.valid = true;
      option.folder = false;
    } else {
      option.valid = false;
      option.folder = false;
      return true;
    }
  }
  if (option.flags & URIOption::kEncrypted) option.encrypted = uri.IsEncrypted();
  if (option.flags & URIOption::kRandomName) option.randomName = EndsWithRandomName(s);
  return true;
}

// ---------------------------------------------------------------- saving

bool LocalFileRepository::Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                                 std::u16string& headline) {
  std::unique_ptr<MemoNote> note = NoteFromURI(uri);
  if (!note) return false;
  std::u16string fullPath;
  if (!GetPhysicalPath(uri, fullPath)) return false;
  SecureBytes bytes = ToDeviceBytes(text);

  if (!GetHeadline(uri, headline)) return false;

  bool inPlace = options_->keepTitle || EndsWithRandomName(uri.View());
  std::u16string newHeadline;
  if (!inPlace) {
    newHeadline = ExtractHeadline(text);
    // "Plan(1)" saved with the first line "Plan" keeps its name.
    std::u16string_view current(headline);
    std::u16string_view wanted(newHeadline);
    inPlace = current.substr(0, LengthWithoutNumberSuffix(current)) ==
              wanted.substr(0, LengthWithoutNumberSuffix(wanted));
  }
  if (inPlace) {
    if (!SaveInPlace(*note, fullPath, bytes)) return false;
    newUri = uri;
    return true;
  }
  if (!SaveWithRename(*note, fullPath, bytes, newHeadline, headline)) return false;
  return note->GetURI(newUri);
}

// The new text goes to a new file beside the note, is flushed, and takes
// the note's name in one rename (the folder flushed after it), so the name
// holds the whole old or the whole new text at every moment, a kill
// included. The new file keeps the old one's mode, and a lock on the note
// makes other copies of the program wait while it is saved.
bool LocalFileRepository::SaveInPlace(MemoNote& note, const std::u16string& fullPath,
                                      const SecureBytes& bytes) {
  // An earlier version kept the last text under "<note>.tmp" while it
  // overwrote the note; one a crash left behind becomes a note of its own.
  const std::u16string oldCopy = TempPathBeside(fullPath, kTmpExtension);
  if (oldCopy.size() < static_cast<std::size_t>(MAX_PATH) &&
      GetFileAttributesW(oldCopy) != INVALID_FILE_ATTRIBUTES) {
    RecoverLeftovers(FolderOfPath(fullPath));
  }
  NoteFileLock lock;
  if (!lock.Lock(fullPath)) return false;
  std::u16string token;
  std::u16string tempPath;
  if (!WriteTempNote(note, GetPasswordManager(), bytes, FolderOfPath(fullPath), TempKind::kSave,
                     lock.handle(), token, tempPath)) {
    return false;
  }
  // A note saved for the first time has no file yet: its name must still be
  // free when the new file takes it.
  bool committed = lock.Held() ? ReplaceFileW(fullPath, tempPath)
                               : MoveFileExW(tempPath, fullPath, MOVEFILE_WRITE_THROUGH);
  // The temporary file is only tidied away; the failure reported is the commit's.
  if (!committed) KeepingError([&] { (void)DeleteFileW(tempPath); });
  return committed;
}

bool LocalFileRepository::SaveWithRename(MemoNote& note, const std::u16string& oldFullPath,
                                         const SecureBytes& bytes,
                                         const std::u16string& newHeadline,
                                         std::u16string& headline) {
  std::u16string newFullPath;
  std::u16string newRelativePath;
  std::u16string madeHeadline;
  if (!MakeUniqueFileName(GetDirectoryPart(note.GetMemoPath()), newHeadline, note.GetExtension(),
                          newFullPath, newRelativePath, madeHeadline)) {
    return false;
  }
  // The new name gets the new text whole or not at all, with the old file's
  // mode.
  NoteFileLock lock;
  if (!lock.Lock(oldFullPath)) return false;
  std::u16string token;
  std::u16string tempPath;
  if (!WriteTempNote(note, GetPasswordManager(), bytes, FolderOfPath(newFullPath), TempKind::kSave,
                     lock.handle(), token, tempPath)) {
    return false;
  }
  if (!MoveFileExW(tempPath, newFullPath, MOVEFILE_WRITE_THROUGH)) {
    KeepingError([&] { (void)DeleteFileW(tempPath); });  // tidying only: the move failed
    return false;
  }
  if (!DeleteFileW(oldFullPath) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    // The old file stays (a read-only file, for one): the save would leave
    // the note twice. The new file goes again, so one note is left and the
    // failure is told; if even that fails, both are kept and that is told.
    const DWORD error = GetLastError();
    if (!DeleteFileW(newFullPath)) return Fail(kErrorSourceLeftBehind);
    return Fail(error);
  }
  if (options_->keepCaret) MoveViewState(oldFullPath, newFullPath);
  if (!note.SetMemoPath(newRelativePath)) return false;
  headline = std::move(madeHeadline);
  return true;
}

// ---------------------------------------------------------------- delete, copy, move, rename

bool LocalFileRepository::Delete(const NoteURI& uri, URIOption&) {
  if (!uri.IsValid()) return Fail(ERROR_INVALID_DATA);
  if (uri.IsLeaf()) {
    std::unique_ptr<MemoNote> note = NoteFromURI(uri);
    if (!note) return false;
    return note->DeleteMemoData();
  }
  std::u16string fullPath;
  if (!GetPhysicalPath(uri, fullPath)) return false;
  return DeleteFolder(fullPath);
}

bool LocalFileRepository::Copy(const NoteURI& src, const NoteURI& destFolder, URIOption& option) {
  URIOption source(URIOption::kAll);
  URIOption dest(URIOption::kKind);
  if (!GetOption(src, source) || !GetOption(destFolder, dest)) return false;
  if (!source.valid || !dest.valid || !dest.folder) return Fail(kErrorNotNoteOrFolder);

  std::u16string sourcePath;
  std::u16string destPath;
  if (!GetPhysicalPath(src, sourcePath) || !GetPhysicalPath(destFolder, destPath)) return false;

  if (source.folder) {
    if (destPath.starts_with(sourcePath)) return Fail(kErrorDestinationInsideSource);
    std::u16string name;
    if (!GetHeadline(src, name)) return false;
    if (!CopyFolder(sourcePath, destPath + name + u'\\')) return false;
    NoteURI copied;
    if (!copied.Init(std::u16string(destFolder.View()) + name + u'/')) return false;
    option.newHeadline = name;
    option.newUri = copied;
    return true;
  }

  if (!source.randomName) {
    std::unique_ptr<MemoNote> note = NoteFromURI(src);
    if (!note) return false;
    std::u16string headline;
    std::unique_ptr<MemoNote> copy = note->CopyMemo(destFolder.GetFilePath(), headline);
    if (!copy) return false;
    NoteURI copied;
    if (!copy->GetURI(copied)) return false;
    option.newHeadline = headline;
    option.newUri = copied;
    return true;
  }

  // A random name is kept when it is free in the destination, else a new
  // one is drawn.
  std::u16string fileName = src.GetBaseName();
  if (FileExists(destPath + fileName)) fileName = RandomFileName(destPath);
  if (!CopyFileW(sourcePath, destPath + fileName, true)) return false;
  std::u16string headline;
  if (!GetHeadline(src, headline)) return false;
  NoteURI copied;
  if (!copied.Init(std::u16string(destFolder.View()) + fileName)) return false;
  option.newHeadline = headline;
  option.newUri = copied;
  return true;
}

bool LocalFileRepository::Move(const NoteURI& src, const NoteURI& destFolder, URIOption& option) {
  URIOption source(URIOption::kAll);
  URIOption dest(URIOption::kKind);
  if (!GetOption(src, source) || !GetOption(destFolder, dest)) return false;
  if (!source.valid || !dest.valid) return Fail(kErrorNotNoteOrFolder);
  // Notes are moved by copying and deleting them.
  if (!source.folder) return true;

  std::u16string sourcePath;
  std::u16string destPath;
  if (!GetPhysicalPath(src, sourcePath) || !GetPhysicalPath(destFolder, destPath)) return false;
  if (destPath.starts_with(sourcePath)) return Fail(kErrorDestinationInsideSource);
  if (!MoveFolder(sourcePath, destPath)) return false;
  std::u16string name = src.GetBaseName();
  NoteURI moved;
  if (moved.Init(std::u16string(destFolder.View()) + name + u'/')) {
    option.newHeadline = name;
    option.newUri = moved;
  }
  return true;
}

bool LocalFileRepository::Rename(const NoteURI& uri, std::u16string_view newName,
                                 URIOption& option) {
  URIOption state(URIOption::kAll);
  if (!GetOption(uri, state)) return false;
  if (!state.valid) return Fail(kErrorNotNoteOrFolder);

  if (state.folder) {
    std::u16string fullPath;
    if (!GetPhysicalPath(uri, fullPath)) return false;
    if (!RenameFolder(fullPath, newName)) return false;
    NoteURI parent;
    NoteURI renamed;
    if (uri.GetParent(parent) &&
        renamed.Init(std::u16string(parent.View()) + std::u16string(newName) + u'/')) {
      option.newHeadline = std::u16string(newName);
      option.newUri = renamed;
    }
    return true;
  }
  if (state.randomName) return Fail(kErrorRandomNameRename);

  std::unique_ptr<MemoNote> note = NoteFromURI(uri);
  if (!note) return false;
  if (!note->RenameMemo(newName)) return false;
  NoteURI renamed;
  if (!note->GetURI(renamed)) return false;
  std::u16string headline;
  if (!GetHeadline(renamed, headline)) return false;
  option.newHeadline = headline;
  option.newUri = renamed;
  return true;
}

// ---------------------------------------------------------------- encryption

bool LocalFileRepository::SetOption(const NoteURI& uri, URIOption& option) {
  if (!(option.flags & URIOption::kEncrypted)) return true;
  URIOption state(URIOption::kEncrypted | URIOption::kKind);
  if (!GetOption(uri, state)) return false;
  if (!state.valid) return Fail(kErrorNotNoteOrFolder);
  if (state.folder) return ConvertFolder(uri, option.encrypted);
  // Already in the wanted state: nothing to do.
  if (state.encrypted == option.encrypted) return true;

  std::unique_ptr<MemoNote> note = NoteFromURI(uri);
  if (!note) return false;
  return option.encrypted ? EncryptNote(uri, *note, option) : DecryptNote(uri, *note, option);
}

bool LocalFileRepository::EncryptNote(const NoteURI&, MemoNote& note, URIOption& option) {
  PasswordManager* pm = GetPasswordManager();
  const std::u16string& path = note.GetMemoPath();
  std::u16string folder = GetDirectoryPart(path);
  // The container gets the note's bytes as they are on disk; the text is
  // only for the name, so no conversion can change what is encrypted.
  SecureBytes bytes;
  if (!note.GetMemoBodyA(pm, bytes)) return false;
  SecureText text;
  {
    std::u16string wide = ConvertToWide(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    text.assign(wide.data(), wide.size());
    WipeString(wide);
  }

  std::u16string fullPath;
  std::u16string relativePath;
  std::u16string headline;
  if (options_->useSafeFileName) {
    std::u16string folderPath = root_ + u'\\' + folder;
    relativePath = folder + RandomFileName(folderPath);
    fullPath = root_ + u'\\' + relativePath;
    if (fullPath.size() >= static_cast<std::size_t>(MAX_PATH)) {
      return Fail(ERROR_FILENAME_EXCED_RANGE);
    }
    headline = ExtractHeadline(text.view());
  } else {
    std::u16string name =
        options_->keepTitle ? GetNameFromPath(path) : ExtractHeadline(text.view());
    if (!MakeUniqueFileName(folder, name, u".chi", fullPath, relativePath, headline)) return false;
  }

  CryptedMemoNote crypted;
  if (!crypted.SetMemoPath(relativePath)) return false;
  return ConvertNoteFile(note, crypted, bytes, fullPath, headline, option);
}

// As CryptedMemoNote::Decrypt names and writes the plain note (the
// decrypted bytes as they are; the text only for the name), but through
// the same kill-safe steps as encrypting.
bool LocalFileRepository::DecryptNote(const NoteURI&, MemoNote& note, URIOption& option) {
  SecureBytes bytes;
  if (!note.GetMemoBodyA(GetPasswordManager(), bytes)) return false;
  SecureText text;
  {
    std::u16string wide = ConvertToWide(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    text.assign(wide.data(), wide.size());
    WipeString(wide);
  }
  const std::u16string& path = note.GetMemoPath();
  std::u16string name =
      Property::Instance().keepTitle ? GetNameFromPath(path) : ExtractHeadline(text.view());
  std::u16string fullPath;
  std::u16string relativePath;
  std::u16string headline;
  if (!MakeUniqueFileName(GetDirectoryPart(path), name, u".txt", fullPath, relativePath,
                          headline)) {
    return false;
  }
  PlainMemoNote plain;
  if (!plain.SetMemoPath(relativePath)) return false;
  return ConvertNoteFile(note, plain, bytes, fullPath, headline, option);
}

// One note's conversion, ordered so that a kill at any point leaves its
// text whole in at least one file and RecoverLeftovers can finish the job
// with exactly one file for the note:
//   1. the new file is written whole as "~n" + token and flushed;
//   2. the old note is renamed to "~w" + token (the pair tells that the new
//      file is complete and not yet in place);
//   3. the new file takes its name;
//   4. the old file is overwritten with zeros and deleted.
// Every rename is flushed to the disk before the next step.
bool LocalFileRepository::ConvertNoteFile(MemoNote& old, MemoNote& made, const SecureBytes& bytes,
                                          const std::u16string& newFullPath,
                                          const std::u16string& headline, URIOption& option) {
  const std::u16string oldFullPath = old.GetFullPath();
  NoteFileLock lock;
  if (!lock.Lock(oldFullPath)) return false;
  std::u16string token;
  std::u16string tempPath;
  if (!WriteTempNote(made, GetPasswordManager(), bytes, FolderOfPath(newFullPath), TempKind::kNew,
                     lock.handle(), token, tempPath)) {
    return false;
  }
  const std::u16string parked = FolderOfPath(oldFullPath) + TempName(TempKind::kOld, token);
  if (!MoveFileExW(oldFullPath, parked, MOVEFILE_WRITE_THROUGH)) {
    DiscardTempFile(tempPath);
    return false;
  }
  if (!MoveFileExW(tempPath, newFullPath, MOVEFILE_WRITE_THROUGH)) {
    KeepingError([&] { (void)MoveFileExW(parked, oldFullPath, MOVEFILE_WRITE_THROUGH); });
    DiscardTempFile(tempPath);
    return false;
  }
  lock.Release();
  NoteURI newUri;
  if (!made.GetURI(newUri)) return false;
  option.newUri = newUri;
  option.newHeadline = headline;
  // The text, and so the caret position, is the same in the new file.
  if (options_->keepCaret) MoveViewState(oldFullPath, newFullPath);
  DeleteViewState(root_, old.GetMemoPath());
  // The new file is in place; only now the old one goes (overwritten). One
  // that cannot be removed stays under its temporary name, which no listing
  // shows and the next recovery removes.
  if (!WipeFile(parked)) return Fail(kErrorSourceLeftBehind);
  return true;
}

bool LocalFileRepository::ConvertFolder(const NoteURI& uri, bool encrypt) {
  std::u16string fullPath;
  if (!GetPhysicalPath(uri, fullPath)) return false;
  // One question for the whole tree; the notes then find the password held.
  PasswordManager* pm = GetPasswordManager();
  SecureBytes password;
  bool cancelled = false;
  {
    const PasswordSubject subject(uri.GetFilePath());
    if (!pm || !pm->GetPassword(encrypt, &cancelled, &password)) return Fail(kErrorNoPassword);
  }

  // What an interrupted run left (a new file not yet in place, an old one
  // not yet wiped) is finished first, so running the operation again
  // completes it with one file per note.
  LeftoverScanner leftovers(*this);
  leftovers.Init(fullPath, DirectoryScanner::kSkipFiles);
  (void)leftovers.Scan();

  CryptFolderScanner scanner(*this, uri.View(), encrypt, pm);
  scanner.Init(fullPath, 0);
  bool walked = scanner.Scan();
  if (!walked || scanner.GetFailureCount() > 0) return Fail(kErrorSomeNotesFailed);
  return true;
}

// ---------------------------------------------------------------- leftovers

namespace {

// The first line's headline of a plain file (read from its start only:
// the headline is all that is wanted).
std::u16string HeadlineOfFile(std::u16string_view fullPath) {
  DiskFile file;
  if (!file.Open(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return {};
  SecureBytes bytes;
  bytes.resize(std::min<DWORD>(file.GetSize(), 4096));
  DWORD read = 0;
  if (!file.ReadFully(bytes.data(), static_cast<DWORD>(bytes.size()), &read)) return {};
  const char* data = reinterpret_cast<const char*>(bytes.data());
  std::u16string text = ConvertToWide(std::string_view(data, strnlen(data, read)));
  std::u16string headline = ExtractHeadline(text);
  WipeString(text);
  return headline;
}

// Empty or only zero bytes: a file a failed clean-up had already
// overwritten, or one a crash left before anything was written to it.
bool HoldsNoText(std::u16string_view fullPath) {
  DiskFile file;
  if (!file.Open(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return false;
  std::uint8_t block[4096];
  for (;;) {
    DWORD read = 0;
    if (!file.ReadFully(block, sizeof block, &read)) return false;
    if (read == 0) return true;
    for (DWORD i = 0; i < read; ++i) {
      if (block[i] != 0) return false;
    }
  }
}

bool IsPlainFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

bool LocalFileRepository::LeftoverScanner::Recover() {
  return repository_.RecoverLeftovers(CurrentPath());
}

// Gives the file at `path` a free note name in its folder: `name` (or, when
// that does not fit, message 14's "memo") with `extension`; a random name
// for ".chs". Never over another file.
bool LocalFileRepository::GiveNoteName(const std::u16string& path, std::u16string_view name,
                                       std::u16string_view extension) {
  const std::u16string folderFull = FolderOfPath(path);
  if (folderFull.size() < root_.size() + 1) return false;
  const std::u16string folder = folderFull.substr(root_.size() + 1);
  std::u16string target;
  if (extension == u".chs") {
    target = folderFull + RandomFileName(folderFull);
    if (target.size() >= static_cast<std::size_t>(MAX_PATH))
      return Fail(ERROR_FILENAME_EXCED_RANGE);
  } else {
    std::u16string relative;
    std::u16string headline;
    if (!MakeUniqueFileName(folder, name, extension, target, relative, headline) &&
        !MakeUniqueFileName(folder, u"", extension, target, relative, headline)) {
      return false;
    }
  }
  return MoveFileExW(path, target, MOVEFILE_WRITE_THROUGH);
}

bool LocalFileRepository::RecoverLeftovers(std::u16string_view folderFullPath) {
  std::u16string folder(folderFullPath);
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  struct Pair {
    bool save = false, made = false, old = false;
  };
  std::vector<std::pair<std::u16string, Pair>> tokens;
  std::vector<std::u16string> oldCopies;
  // The folder is listed by name alone (it may hold many thousands of
  // notes, and this runs before every listing of it); only a name that
  // could be a leftover is looked up, to be sure it is a plain file.
  auto plainFile = [&folder](std::u16string_view name) {
    return IsPlainFile(GetFileAttributesW(folder + std::u16string(name)));
  };
  const bool listed = ListFolderEntries(folder, [&](const FolderEntry& entry) {
    if (entry.Kind() != FolderEntryKind::kFile) return true;
    const std::u16string_view name = entry.Name();
    TempKind kind;
    std::u16string token;
    if (ParseTempName(name, &kind, &token)) {
      if (!plainFile(name)) return true;
      auto it = std::find_if(tokens.begin(), tokens.end(),
                             [&](const auto& t) { return t.first == token; });
      if (it == tokens.end()) it = tokens.insert(tokens.end(), {token, Pair{}});
      (kind == TempKind::kSave  ? it->second.save
       : kind == TempKind::kNew ? it->second.made
                                : it->second.old) = true;
    } else if (EndsWithNoCase(name, u".tmp") && name.size() > 8) {
      std::u16string_view note = name.substr(0, name.size() - 4);
      if ((GetNoteType(note) == kNoteTypePlain || GetNoteType(note) == kNoteTypeCrypted) &&
          plainFile(name)) {
        oldCopies.emplace_back(name);
      }
    }
    return true;
  });
  if (!listed) return true;

  bool ok = true;
  for (const auto& [token, pair] : tokens) {
    const std::u16string made = folder + TempName(TempKind::kNew, token);
    const std::u16string old = folder + TempName(TempKind::kOld, token);
    if (pair.save) {
      // The new text of a save that never took the note's name: the note
      // holds the text before it, this one is offered beside it.
      const std::u16string saved = folder + TempName(TempKind::kSave, token);
      if (HoldsNoText(saved)) {
        ok &= DeleteFileW(saved);
      } else {
        ok &= IsContainerFile(saved) ? GiveNoteName(saved, u"", u".chi")
                                     : GiveNoteName(saved, HeadlineOfFile(saved), u".txt");
      }
    }
    if (pair.made && pair.old) {
      // The old note was renamed away only once the new file was whole: put
      // the new file in place, then the old one goes.
      bool placed;
      if (IsContainerFile(made)) {
        placed =
            GiveNoteName(made, HeadlineOfFile(old), options_->useSafeFileName ? u".chs" : u".chi");
      } else {
        placed = GiveNoteName(made, HeadlineOfFile(made), u".txt");
      }
      ok &= placed && WipeFile(old);
    } else if (pair.made) {
      // Not finished: the old note is still under its name.
      DiscardTempFile(made);
    } else if (pair.old) {
      // The new file took its name already.
      ok &= WipeFile(old);
    }
  }
  for (const std::u16string& name : oldCopies) {
    std::u16string_view note = std::u16string_view(name).substr(0, name.size() - 4);
    std::u16string_view extension = note.substr(note.size() - 4);
    std::u16string lower;
    for (char16_t c : extension)
      lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (HoldsNoText(folder + name)) {
      ok &= DeleteFileW(folder + name);
    } else {
      ok &= GiveNoteName(folder + name, GetNameFromPath(note), lower);
    }
  }
  return ok;
}
