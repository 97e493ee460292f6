#include "store/MemoNote.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "store/NoteViewState.h"

MemoNote::~MemoNote() = default;

bool MemoNote::GetMemoBody(PasswordManager*, SecureText&) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

bool MemoNote::GetMemoBodyA(PasswordManager*, SecureBytes&) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

bool MemoNote::SaveData(PasswordManager*, const SecureBytes&, std::u16string_view) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

std::unique_ptr<MemoNote> MemoNote::Decrypt(PasswordManager*, std::u16string&) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return nullptr;
}

bool MemoNote::DeleteMemoData() {
  // The view-state file goes first: it is worthless without the note, and a
  // note that cannot be deleted keeps working without it.
  DeleteViewState(Property::Instance().topDir, path_);
  return WipeFile(GetFullPath());
}

bool MemoNote::SetMemoPath(std::u16string_view path) {
  path_.assign(path);
  return true;
}

std::u16string MemoNote::GetFullPath() const {
  std::u16string full(Property::Instance().topDir);
  full += u'\\';
  full += path_;
  return full;
}

bool MemoNote::GetURI(NoteURI& uri) const { return uri.InitByNotePath(path_); }

bool MemoNote::InitNewMemo(std::u16string_view folderPath, std::u16string_view text,
                           std::u16string& headline) {
  std::u16string fullPath;
  std::u16string relativePath;
  if (!MakeUniqueFileName(folderPath, ExtractHeadline(text), GetExtension(), fullPath, relativePath,
                          headline)) {
    return false;
  }
  return SetMemoPath(relativePath);
}

std::unique_ptr<MemoNote> MemoNote::CopyMemo(std::u16string_view destFolderPath,
                                             std::u16string& headline) const {
  // The copy starts from the bare name, so Plan(2) copied into an empty
  // folder becomes Plan there.
  std::u16string name = GetNameFromPath(path_);
  std::unique_ptr<MemoNote> copy = GetNewInstance();
  std::u16string fullPath;
  std::u16string relativePath;
  if (!MakeUniqueFileName(destFolderPath, name, GetExtension(), fullPath, relativePath, headline)) {
    return nullptr;
  }
  if (!CopyFileW(GetFullPath(), fullPath, true)) return nullptr;
  if (!copy->SetMemoPath(relativePath)) return nullptr;
  return copy;
}

bool MemoNote::RenameMemo(std::u16string_view newName) {
  // A name made only of characters the filter drops would leave a file
  // called ".txt", which is no note and vanishes from the tree: treat it
  // like an empty name.
  std::u16string filtered = FilterFileName(newName);
  if (newName.empty() || filtered.empty()) {
    SetLastError(ERROR_NO_DATA);
    return false;
  }
  std::u16string relativePath = GetDirectoryPart(path_) + filtered + std::u16string(GetExtension());
  const std::u16string& root = Property::Instance().topDir;
  std::u16string newFullPath = root + u'\\' + relativePath;
  if (newFullPath.size() >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::u16string oldFullPath = GetFullPath();
  if (!MoveFileW(oldFullPath, newFullPath)) return false;
  MoveViewState(oldFullPath, newFullPath);
  return SetMemoPath(relativePath);
}

bool MemoNote::IsReadOnly(bool& readOnly) const {
  DWORD attributes = GetFileAttributesW(GetFullPath());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return true;
}
