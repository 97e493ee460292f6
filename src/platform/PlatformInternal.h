// Helpers shared by the platform's source files; not for use outside
// src/platform.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/Win32.h"

namespace platform {

// The host path of an inside path, or false with the last error set: paths of
// MAX_PATH characters or more are refused with ERROR_FILENAME_EXCED_RANGE, as
// the device refuses them; an empty path is ERROR_PATH_NOT_FOUND and a path
// with a NUL in it, or with a lone surrogate that stands for no byte,
// ERROR_INVALID_NAME.
[[nodiscard]] bool CheckedHostPath(std::u16string_view path, std::string* host);

// Sets the last error from errno after a call on `hostPath` failed. A missing
// entry is ERROR_PATH_NOT_FOUND when its parent folder is missing too (as the
// device tells the two apart), else ERROR_FILE_NOT_FOUND.
void SetLastErrorFromErrno(int err, const std::string& hostPath);

// Makes the missing folders above a host path, mode 0700 (a user's
// configuration folders hold the password fingerprint). False with the last
// error set when one cannot be made.
[[nodiscard]] bool MakeParentFolders(const std::string& hostPath);

// True when an armed fault fires for this call; the last error is then set.
[[nodiscard]] bool FaultFires(FaultOp op);

// Host seconds and nanoseconds since 1970 as a FILETIME.
FILETIME UnixToFileTime(long long seconds, long nanoseconds);

// One statx call (flags as fstatat's) that fills what the listings read of
// `st` (mode, size, the three times) and the creation time. That is the
// birth time where the file system keeps one, else the modification time;
// never st_ctim, the inode change time, which any save, rename or chmod
// moves. False with errno set.
[[nodiscard]] bool StatxEntry(int dirFd, const char* path, int flags, struct stat* st,
                              FILETIME* created);

}  // namespace platform
