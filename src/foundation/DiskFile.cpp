/*
 * Wraps one file handle. Open sets the handle and the measured size, the transfer calls then work
 * from the handle's current position, and Close puts both fields back to their empty state.
 * ReadFully loops over Read, and WriteWString hands its bytes to Write.
 */
#include "foundation/DiskFile.h"

#include <limits>

bool DiskFile::Open(std::u16string_view path, DWORD access, DWORD shareMode,
                    DWORD creationDisposition) {
  Close();
  handle_ = CreateFileW(path, access, shareMode, creationDisposition);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  DWORD size = SetFilePointer(handle_, 0, FILE_END);
  if (size == INVALID_SET_FILE_POINTER || SetFilePointer(handle_, 0, FILE_BEGIN) != 0) {
    // Close may change the last error, so the seek's error is saved before it and put back after.
    DWORD error = GetLastError();
    Close();
    SetLastError(error);
    return false;
  }
  size_ = size;
  return true;
}

bool DiskFile::Read(void* buffer, DWORD* count) {
  DWORD read = 0;
  bool ok = ReadFile(handle_, buffer, *count, &read);
  *count = read;
  return ok;
}

bool DiskFile::ReadFully(void* buffer, DWORD size, DWORD* count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  DWORD total = 0;
  while (total < size) {
    DWORD chunk = size - total;
    if (!Read(bytes + total, &chunk)) {
      *count = total;
      return false;
    }
    // A successful read of zero bytes is the end of the file: asking for 10 bytes with 4 left
    // gives true and a count of 4.
    if (chunk == 0) break;
    total += chunk;
  }
  *count = total;
  return true;
}

bool DiskFile::Write(const void* buffer, DWORD count) {
  DWORD written = 0;
  if (!WriteFile(handle_, buffer, count, &written)) return false;
  if (written != count) {
    // A short write would leave a cut-off file behind a successful save.
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

bool DiskFile::WriteWString(std::u16string_view text) {
  if (text.size() > std::numeric_limits<DWORD>::max() / sizeof(char16_t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return Write(text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

bool DiskFile::SetEndOfFile() { return ::SetEndOfFile(handle_); }

void DiskFile::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  size_ = 0;
}
