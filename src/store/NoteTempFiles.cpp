#include "store/NoteTempFiles.h"

#include <cstring>
#include <random>

#include "store/MemoNote.h"

namespace {

constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kTokenTries = 200;

bool IsTokenChar(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }

std::u16string RandomToken() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 35);
  std::u16string token;
  for (std::size_t i = 0; i < kTempTokenLength; ++i) token += kDigits[pick(generator)];
  return token;
}

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Flushes a closed file's data to the disk: the note's writers close what
// they write, and the rename that follows must not reach the disk first.
bool FlushFile(std::u16string_view path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = FlushFileBuffers(file);
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return ok;
}

}  // namespace

std::u16string TempName(TempKind kind, std::u16string_view token) {
  std::u16string name = u"~";
  name += static_cast<char16_t>(kind);
  name += token;
  return name;
}

bool ParseTempName(std::u16string_view name, TempKind* kind, std::u16string* token) {
  if (name.size() != 2 + kTempTokenLength || name[0] != u'~') return false;
  const char16_t k = name[1];
  if (k != u's' && k != u'n' && k != u'w') return false;
  for (char16_t c : name.substr(2)) {
    if (!IsTokenChar(c)) return false;
  }
  if (kind) *kind = static_cast<TempKind>(k);
  if (token) token->assign(name.substr(2));
  return true;
}

std::u16string FolderOfPath(std::u16string_view fullPath) {
  std::size_t slash = fullPath.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view()
                                                           : fullPath.substr(0, slash + 1));
}

bool IsContainerFile(std::u16string_view fullPath) {
  HANDLE file = CreateFileW(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  char mark[4] = {};
  DWORD read = 0;
  bool ok = ReadFile(file, mark, sizeof mark, &read) && read == sizeof mark &&
            std::memcmp(mark, "BF01", 4) == 0;
  CloseHandle(file);
  return ok;
}

void DiscardTempFile(std::u16string_view tempPath) {
  DWORD error = GetLastError();
  // Best effort: the caller is already reporting the failure that left the
  // temporary file, and keeps that error.
  if (IsContainerFile(tempPath)) {
    (void)DeleteFileW(tempPath);
  } else if (!WipeFile(tempPath)) {
    // Removed all the same: a plain text is better gone than left behind.
    (void)DeleteFileW(tempPath);
  }
  SetLastError(error);
}

bool WriteTempNote(MemoNote& note, PasswordManager* pm, const SecureBytes& bytes,
                   std::u16string_view folderFullPath, TempKind kind, HANDLE templateFile,
                   std::u16string& token, std::u16string& tempPath) {
  const std::u16string folder(folderFullPath);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    token = RandomToken();
    tempPath = folder + TempName(kind, token);
    // A token in use by any kind is skipped: the conversion's two files
    // share theirs.
    if (Exists(folder + TempName(TempKind::kSave, token)) ||
        Exists(folder + TempName(TempKind::kNew, token)) ||
        Exists(folder + TempName(TempKind::kOld, token))) {
      if (attempt >= kTokenTries) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
      }
      continue;
    }
    // CREATE_NEW never opens a file (or a link) that is there already.
    file = CreateFileW(tempPath, GENERIC_WRITE, 0, CREATE_NEW, templateFile);
    if (file == INVALID_HANDLE_VALUE &&
        (GetLastError() != ERROR_FILE_EXISTS || attempt >= kTokenTries)) {
      return false;
    }
  }
  CloseHandle(file);
  if (!note.SaveData(pm, bytes, tempPath) || !FlushFile(tempPath)) {
    DiscardTempFile(tempPath);
    return false;
  }
  return true;
}
