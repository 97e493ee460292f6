// The thread's last error, the mapping of host errno values onto the Win32
// codes the device reports, and the fault switch for tests.
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "platform/PlatformInternal.h"
#include "platform/Win32.h"

namespace {

// Kept per thread, so a failure on one thread cannot overwrite the code another thread is about to
// read.
thread_local DWORD tLastError = ERROR_SUCCESS;

struct FaultSlot {
  bool armed = false;
  // Counts from 1: with nth = 3 the first two calls pass and the third fails.
  int nth = 0;
  int seen = 0;
  // Stays true after the shot so that FaultFired can still report it, until the slot is armed
  // again or DisarmFaults runs.
  bool fired = false;
  DWORD error = ERROR_SUCCESS;
};

// RemoveDirectory is taken as the highest FaultOp value; an operation added after it would index
// past gFaults unless this line changes too.
constexpr int kFaultOps = static_cast<int>(FaultOp::RemoveDirectory) + 1;
std::mutex gFaultMutex;
FaultSlot gFaults[kFaultOps];

}  // namespace

DWORD GetLastError() { return tLastError; }

void SetLastError(DWORD code) { tLastError = code; }

// Codes not listed fall back to ERROR_INVALID_FUNCTION, the device's code for
// "the call could not be carried out".
DWORD ErrnoToWin32(int err) {
  // EIO is taken as a write error here, so ReadFile maps its own EIO to ERROR_READ_FAULT before it
  // gets this far.
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR:
      return ERROR_DIRECTORY;
    case EBUSY:
      return ERROR_BUSY;
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EILSEQ:
      return ERROR_INVALID_NAME;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EIO:
      return ERROR_WRITE_FAULT;
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

void ArmFault(FaultOp op, int nth, DWORD error) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  FaultSlot& slot = gFaults[static_cast<int>(op)];
  // An nth of zero or less leaves the slot disarmed, but the count and the fired mark are still
  // reset.
  slot.armed = nth > 0;
  slot.nth = nth;
  slot.seen = 0;
  slot.fired = false;
  slot.error = error;
}

void DisarmFaults() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  for (FaultSlot& slot : gFaults) slot = FaultSlot{};
}

bool FaultFired(FaultOp op) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gFaults[static_cast<int>(op)].fired;
}

namespace platform {

bool FaultFires(FaultOp op) {
  DWORD error = ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    FaultSlot& slot = gFaults[static_cast<int>(op)];
    if (!slot.armed) return false;
    if (++slot.seen != slot.nth) return false;
    // One shot: the calls after the Nth succeed again.
    slot.armed = false;
    slot.fired = true;
    error = slot.error;
  }
  // The last error belongs to the calling thread and needs no lock. Callers return their failure
  // value without setting a code of their own.
  SetLastError(error);
  return true;
}

void SetLastErrorFromErrno(int err, const std::string& hostPath) {
  // ENOENT does not tell a missing file from a missing folder, so the parent is looked up:
  // "/a/b/c.txt" gives "/a/b", "/c.txt" gives "/" and "c.txt" gives ".".
  if (err == ENOENT) {
    std::string parent = hostPath;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : parent.substr(0, slash);
    struct stat st {};
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return;
    }
  }
  SetLastError(ErrnoToWin32(err));
}

}  // namespace platform
