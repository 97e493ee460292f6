// An advisory lock on one note file for the length of a change to it, so
// that two copies of the program (two nerlo-cli runs, the program and
// nerlo-cli) saving the same note take turns instead of mixing their texts.
#pragma once

#include <chrono>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "platform/Win32.h"

class NoteFileLock : NonCopyable {
 public:
  ~NoteFileLock() { Release(); }

  // Waits (at most about ten seconds) for the lock on the file at
  // `fullPath`. A missing file is no failure: there is nothing to lock and
  // Held() stays false. A holder that does not let go within the wait gives
  // ERROR_SHARING_VIOLATION. Because a save replaces the file, the lock is
  // taken again when the name was given to a new file while waiting.
  [[nodiscard]] bool Lock(std::u16string_view fullPath);
  void Release();
  // Tests shorten the wait; zero gives the usual one back.
  static void SetWaitForTesting(std::chrono::milliseconds wait);

  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The locked file, open for reading (a template for the file that
  // replaces it); INVALID_HANDLE_VALUE when not held.
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
