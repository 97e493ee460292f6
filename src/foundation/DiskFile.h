// A thin file object over the platform's file calls. The size is measured
// once, when the file is opened.
#pragma once

#include <string_view>

#include "foundation/NonCopyable.h"
#include "platform/Win32.h"

class DiskFile : NonCopyable {
 public:
  ~DiskFile() { Close(); }

  // CreateFileW, then the size is found by seeking to the end and the
  // position set back to the start. False (and closed) when the file cannot
  // be opened or either seek fails.
  [[nodiscard]] bool Open(std::u16string_view path, DWORD access, DWORD shareMode,
                          DWORD creationDisposition);
  // One ReadFile of at most *count bytes; *count becomes the bytes read.
  [[nodiscard]] bool Read(void* buffer, DWORD* count);
  // Reads until `size` bytes arrived or the file ends; *count becomes the
  // bytes read. False when a read fails.
  [[nodiscard]] bool ReadFully(void* buffer, DWORD size, DWORD* count);
  // One WriteFile; a short write fails with ERROR_WRITE_FAULT.
  [[nodiscard]] bool Write(const void* buffer, DWORD count);
  // The text's UTF-16 bytes without a terminator.
  [[nodiscard]] bool WriteWString(std::u16string_view text);
  // Truncates at the current position.
  [[nodiscard]] bool SetEndOfFile();
  // Closes when open; safe to call again.
  void Close();

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  // Size in bytes when the file was opened.
  DWORD GetSize() const { return size_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD size_ = 0;
};
