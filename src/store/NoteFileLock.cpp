#include "store/NoteFileLock.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kWait = std::chrono::milliseconds(10000);
constexpr auto kPoll = std::chrono::milliseconds(5);
std::chrono::milliseconds gWaitForTesting{0};

}  // namespace

void NoteFileLock::SetWaitForTesting(std::chrono::milliseconds wait) { gWaitForTesting = wait; }

bool NoteFileLock::Lock(std::u16string_view fullPath) {
  Release();
  const auto deadline =
      std::chrono::steady_clock::now() + (gWaitForTesting.count() > 0 ? gWaitForTesting : kWait);
  for (;;) {
    HANDLE file = CreateFileW(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
      // Nothing there yet (a note saved for the first time): nothing to lock.
      return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) {
      // Another saver may have put a new file under the name while this one
      // waited; the lock on the old file would then guard nothing.
      if (IsSameFile(file, fullPath)) {
        handle_ = file;
        return true;
      }
      CloseHandle(file);
      continue;
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (error != ERROR_LOCK_VIOLATION) {
      SetLastError(error);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

void NoteFileLock::Release() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  // Closing the file drops the lock as well; unlocking first keeps the
  // order plain for a reader of the code.
  DWORD error = GetLastError();
  UnlockFileEx(handle_);
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  SetLastError(error);
}
