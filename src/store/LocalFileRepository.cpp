#include "store/LocalFileRepository.h"

#include <cstdlib>

#include "crypt/PasswordManager.h"
#include "foundation/FolderOps.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "store/CryptFolderScanner.h"
#include "store/CryptedMemoNote.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/NoteViewState.h"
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
  std::string converted = ConvertToMultiByte(text);
  SecureBytes bytes(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size());
  WipeString(converted);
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

bool LocalFileRepository::SaveInPlace(MemoNote& note, const std::u16string& fullPath,
                                      const SecureBytes& bytes) {
  const std::u16string tmpPath = TempPathBeside(fullPath, kTmpExtension);
  bool haveCopy = CopyFileW(fullPath, tmpPath, false);
  if (!haveCopy) {
    DWORD error = GetLastError();
    // A note saved for the first time has no file yet. Anything else, a
    // "not found" for a file that is there included, would leave the old
    // content unprotected: refuse the save.
    if (error != ERROR_FILE_NOT_FOUND || FileExists(fullPath)) {
      KeepingError([&] { DeleteFileW(tmpPath); });
      SetLastError(error);
      return false;
    }
  }

  if (note.SaveData(GetPasswordManager(), bytes, fullPath)) {
    if (haveCopy) DeleteFileW(tmpPath);
    return true;
  }

  KeepingError([&] {
    if (!haveCopy) {
      // There was no file before: drop what the failed write left.
      DeleteFileW(fullPath);
      return;
    }
    // Put the old content back. Should the rename not work, copy it over
    // the damaged file; the ".tmp" copy is removed only once the note holds
    // its old content again.
    bool restored = (DeleteFileW(fullPath) || GetLastError() == ERROR_FILE_NOT_FOUND) &&
                    MoveFileW(tmpPath, fullPath);
    if (!restored && CopyFileW(tmpPath, fullPath, false)) restored = DeleteFileW(tmpPath);
  });
  return false;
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
  if (!note.SaveData(GetPasswordManager(), bytes, newFullPath)) {
    // The name was free, so whatever is there now is the failed write.
    KeepingError([&] { DeleteFileW(newFullPath); });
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
  if (!crypted.SaveData(pm, bytes, fullPath)) {
    // The name was free; drop what a failed write left there. The plain
    // note is untouched.
    KeepingError([&] { DeleteFileW(fullPath); });
    return false;
  }
  NoteURI newUri;
  if (!crypted.GetURI(newUri)) return false;
  option.newUri = newUri;
  option.newHeadline = headline;
  // The text, and so the caret position, is the same in the new file.
  if (options_->keepCaret) MoveViewState(note.GetFullPath(), fullPath);
  // The new file is complete; only now the plain text goes (overwritten).
  if (!note.DeleteMemoData()) return Fail(kErrorSourceLeftBehind);
  return true;
}

bool LocalFileRepository::DecryptNote(const NoteURI&, MemoNote& note, URIOption& option) {
  std::u16string headline;
  std::unique_ptr<MemoNote> plain = note.Decrypt(GetPasswordManager(), headline);
  if (!plain) return false;
  NoteURI newUri;
  if (!plain->GetURI(newUri)) return false;
  option.newUri = newUri;
  option.newHeadline = headline;
  if (options_->keepCaret) MoveViewState(note.GetFullPath(), plain->GetFullPath());
  if (!note.DeleteMemoData()) return Fail(kErrorSourceLeftBehind);
  return true;
}

bool LocalFileRepository::ConvertFolder(const NoteURI& uri, bool encrypt) {
  std::u16string fullPath;
  if (!GetPhysicalPath(uri, fullPath)) return false;
  // One question for the whole tree; the notes then find the password held.
  PasswordManager* pm = GetPasswordManager();
  SecureBytes password;
  bool cancelled = false;
  if (!pm || !pm->GetPassword(encrypt, &cancelled, &password)) return Fail(kErrorNoPassword);

  CryptFolderScanner scanner(*this, uri.View(), encrypt);
  scanner.Init(fullPath, 0);
  bool walked = scanner.Scan();
  if (!walked || scanner.GetFailureCount() > 0) return Fail(kErrorSomeNotesFailed);
  return true;
}
