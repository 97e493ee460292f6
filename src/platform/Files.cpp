// Files and folders on the host's POSIX calls. A HANDLE is the file
// descriptor; share modes are accepted and ignored.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/PlatformInternal.h"
#include "platform/Utf8Codec.h"
#include "platform/Win32.h"

using platform::CheckedHostPath;
using platform::FaultFires;
using platform::SetLastErrorFromErrno;

namespace {

// Checks the range only, which makes the narrowing in Fd lossless. A descriptor that is in range
// but closed is caught later, when the host call answers EBADF and that maps to
// ERROR_INVALID_HANDLE as well.
bool ValidHandle(HANDLE file) {
  if (file < 0 || file > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

// Call ValidHandle first: a value outside the int range would be cut to some other descriptor
// number.
int Fd(HANDLE file) { return static_cast<int>(file); }

// Loops because write may take fewer bytes than offered: of 100 bytes the first call may take 60,
// and the next then gets p + 60 and 40. On failure errno is left as write set it, and both callers
// read it straight after the return.
bool WriteAll(int fd, const void* buffer, size_t size, size_t* written) {
  const auto* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n < 0) {
      // An interrupted write that returns -1 has moved no data, so the same range can be offered
      // again.
      if (errno == EINTR) continue;
      *written = done;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  *written = done;
  return true;
}

// A file call on a folder: the device answers ERROR_ACCESS_DENIED.
void SetFileOpenError(int err, const std::string& host) {
  if (err == EISDIR) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else {
    SetLastErrorFromErrno(err, host);
  }
}

}  // namespace

// A call with write access or one that may create or truncate counts as a
// Create for fault injection; a plain open for reading does not, so tests
// can make the Nth file creation fail without counting the reads between.
HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD shareMode,
                   DWORD creationDisposition) {
  // INVALID_HANDLE_VALUE means that there is no template file.
  return CreateFileW(path, access, shareMode, creationDisposition, INVALID_HANDLE_VALUE);
}

HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD /*shareMode*/,
                   DWORD creationDisposition, HANDLE templateFile) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return INVALID_HANDLE_VALUE;

  // Keeps the descriptor from leaking into a program started with exec.
  int flags = O_CLOEXEC;
  const bool wantWrite = (access & GENERIC_WRITE) != 0;
  bool truncates = false;
  switch (creationDisposition) {
    case CREATE_NEW:
      // O_EXCL makes the host check and create in one step, so two callers racing for the same
      // name cannot both succeed.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      // Truncation is only noted here and done with ftruncate near the end, not with O_TRUNC, so a
      // failed template or folder check leaves the old contents alone.
      truncates = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncates = true;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Bad arguments have been turned away by now and do not use up an armed fault, and nothing on
  // the disk has been touched yet. OPEN_ALWAYS with read access counts, since it may create the
  // file.
  if ((wantWrite || creationDisposition != OPEN_EXISTING) && FaultFires(FaultOp::Create)) {
    return INVALID_HANDLE_VALUE;
  }
  // Truncating needs write access on the host even when the caller only
  // asked to read.
  if (wantWrite || truncates) {
    // The || binds tighter than the ?:. CREATE_ALWAYS with GENERIC_READ alone therefore opens
    // O_RDWR, GENERIC_WRITE alone opens O_WRONLY, and both together open O_RDWR.
    flags |= (access & GENERIC_READ) || !wantWrite ? O_RDWR : O_WRONLY;
    // Writing through a link would change a file elsewhere, maybe outside
    // the root folder.
    flags |= O_NOFOLLOW;
  } else {
    flags |= O_RDONLY;
  }
  mode_t templateMode = 0;
  bool haveTemplate = false;
  if (templateFile != INVALID_HANDLE_VALUE) {
    struct stat t {};
    if (!ValidHandle(templateFile)) return INVALID_HANDLE_VALUE;
    if (fstat(Fd(templateFile), &t) != 0) {
      SetLastError(ErrnoToWin32(errno));
      return INVALID_HANDLE_VALUE;
    }
    // Keeps the permission, set-id and sticky bits and drops the file type, which fchmod does not
    // take.
    templateMode = t.st_mode & 07777;
    haveTemplate = true;
  }

  struct stat before {};
  // open with O_CREAT does not tell whether it made the file, so this has to be found out
  // beforehand. The answer decides on the template mode and on the last error of a successful
  // call.
  const bool existed = stat(host.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(creationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd;
  do {
    // The process umask takes bits away from 0666; with a umask of 022 a new file gets 0644.
    fd = open(host.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST && creationDisposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
    } else if (errno == ELOOP && (flags & O_NOFOLLOW)) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      SetFileOpenError(errno, host);
    }
    return INVALID_HANDLE_VALUE;
  }
  // The template's mode goes to a new file only. fchmod ignores the umask, so the mode arrives
  // unchanged; if it fails, the new file is removed again rather than left with the wrong mode.
  if (haveTemplate && !existed && fchmod(fd, templateMode) != 0) {
    const int err = errno;
    close(fd);
    unlink(host.c_str());
    SetLastErrorFromErrno(err, host);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // The host lets a folder be opened for reading, and the path may have become one since the stat
  // above. Asking the descriptor settles what was really opened.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (truncates && ftruncate(fd, 0) != 0) {
    const int err = errno;
    close(fd);
    SetFileOpenError(err, host);
    return INVALID_HANDLE_VALUE;
  }
  // As on the device, opening an existing file with CREATE_ALWAYS or
  // OPEN_ALWAYS succeeds with ERROR_ALREADY_EXISTS as the last error.
  const bool tellsExisting =
      creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  SetLastError(existed && tellsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return fd;
}

// Reads until the buffer is full or the file ends, so a short count with a true result means end
// of file. With 70 bytes left, a request for 100 returns true and 70, and the next one returns
// true and 0.
bool ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read) {
  if (read) *read = 0;
  if (!ValidHandle(file)) return false;
  auto* p = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t n = ::read(Fd(file), p + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error are in the buffer and the file position has moved past them,
      // so their count is reported with the failure.
      if (read) *read = done;
      SetLastError(errno == EIO ? ERROR_READ_FAULT : ErrnoToWin32(errno));
      return false;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return true;
}

bool WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written) {
  if (written) *written = 0;
  if (!ValidHandle(file)) return false;
  // An injected failure comes before the first byte: *written stays 0 and the file is unchanged.
  if (FaultFires(FaultOp::Write)) return false;
  size_t done = 0;
  const bool ok = WriteAll(Fd(file), buffer, toWrite, &done);
  // Set on failure too: if the disk fills after 60 of 100 bytes, the caller sees false with 60.
  // errno still holds the value from WriteAll afterwards.
  if (written) *written = static_cast<DWORD>(done);
  if (!ok) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  return true;
}

DWORD SetFilePointer(HANDLE file, LONG distance, DWORD method) {
  if (!ValidHandle(file)) return INVALID_SET_FILE_POINTER;
  int whence;
  switch (method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // distance is signed, so FILE_END with -10 lands ten bytes before the end. A result before the
  // start of the file makes lseek fail with EINVAL, which becomes ERROR_INVALID_PARAMETER. Moving
  // past the end is allowed and does not grow the file by itself.
  const off_t pos = lseek(Fd(file), distance, whence);
  if (pos < 0) {
    SetLastError(ErrnoToWin32(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // INVALID_SET_FILE_POINTER is also a valid position; callers tell the two
  // apart by the last error, so success clears it.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(pos);
}

bool SetEndOfFile(HANDLE file) {
  if (!ValidHandle(file)) return false;
  const off_t pos = lseek(Fd(file), 0, SEEK_CUR);
  // Cuts or extends the file to the current position and leaves the position where it is. At
  // position 40 a file of 100 bytes shrinks to 40; at position 150 it grows by 50 zero bytes.
  if (pos < 0 || ftruncate(Fd(file), pos) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  return true;
}

// Sizes of 4 GiB and more do not fit the 32-bit result: INVALID_FILE_SIZE
// with ERROR_NOT_SUPPORTED (notes are never that large).
DWORD GetFileSize(HANDLE file) {
  if (!ValidHandle(file)) return INVALID_FILE_SIZE;
  struct stat st {};
  if (fstat(Fd(file), &st) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return INVALID_FILE_SIZE;
  }
  // The comparison is >= because a file of 4294967295 bytes would have a size equal to
  // INVALID_FILE_SIZE and could not be told from a failure.
  if (static_cast<unsigned long long>(st.st_size) >= INVALID_FILE_SIZE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_FILE_SIZE;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

bool FlushFileBuffers(HANDLE file) {
  if (!ValidHandle(file)) return false;
  // Covers the file's own data, not its name in the folder. After a rename, MOVEFILE_WRITE_THROUGH
  // takes care of the name.
  if (fsync(Fd(file)) != 0) {
    SetLastError(errno == EIO ? ERROR_WRITE_FAULT : ErrnoToWin32(errno));
    return false;
  }
  return true;
}

bool CloseHandle(HANDLE file) {
  if (!ValidHandle(file)) return false;
  // Linux has released the descriptor even when close reports EINTR. Closing again could hit a
  // descriptor that another thread has just been given, so EINTR counts as success.
  if (close(Fd(file)) != 0 && errno != EINTR) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  return true;
}

// The lock covers the whole file and is advisory: it holds back other flock callers, not reads or
// writes. It belongs to the open file, so two CreateFileW handles on one file exclude each other
// even within one process.
bool LockFileEx(HANDLE file, DWORD flags) {
  if (!ValidHandle(file)) return false;
  int operation = (flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
  // Without this flag the call waits until the holder lets go, and the loop below resumes the wait
  // after a signal.
  if (flags & LOCKFILE_FAIL_IMMEDIATELY) operation |= LOCK_NB;
  int result;
  do {
    result = flock(Fd(file), operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // EWOULDBLOCK means that another holder has the lock. ErrnoToWin32 does not list it and would
    // answer ERROR_INVALID_FUNCTION.
    SetLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : ErrnoToWin32(errno));
    return false;
  }
  return true;
}

bool UnlockFileEx(HANDLE file) {
  if (!ValidHandle(file)) return false;
  if (flock(Fd(file), LOCK_UN) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  return true;
}

// Tells whether the path still leads to the file that is open. Once another file has been renamed
// over the path, the handle keeps the old inode while the path shows the new one, and the result
// is false.
bool IsSameFile(HANDLE file, std::u16string_view path) {
  std::string host;
  if (!ValidHandle(file) || !CheckedHostPath(path, &host)) return false;
  struct stat open {
  }, named{};
  if (fstat(Fd(file), &open) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  // An inode number is unique only within one device, so both have to match. A path that cannot be
  // looked up gives the same answer as one that leads to another file.
  if (stat(host.c_str(), &named) != 0 || named.st_dev != open.st_dev ||
      named.st_ino != open.st_ino) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

bool GetFileStamp(std::u16string_view path, FILE_STAMP* stamp) {
  std::string host;
  if (!stamp || !CheckedHostPath(path, &host)) return false;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  stamp->device = static_cast<std::uint64_t>(st.st_dev);
  stamp->inode = static_cast<std::uint64_t>(st.st_ino);
  // The seconds are widened to 64 bits before the multiplication. 2 s and 5 ns give 2000000005.
  stamp->modifiedNs =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp->size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

namespace {

// Copies the bytes, mode and times of `from` to `to`; on a failure the
// partly written target is removed, as the device does.
bool CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetFileOpenError(errno, from);
    return false;
  }
  struct stat st {};
  // Opening a folder for reading succeeds on the host, so a folder as the source is caught here
  // and not by open.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat target {};
  // lstat also finds a dangling link, so such a link counts as an existing target.
  if (lstat(to.c_str(), &target) == 0) {
    if (failIfExists) {
      close(in);
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    // Truncating the target would destroy the source.
    if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
      close(in);
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
  }
  // O_EXCL covers the time between the lstat above and this open: a file that turns up in between
  // is not overwritten. O_NOFOLLOW makes a link as the target fail with ELOOP instead of writing
  // to the file behind it.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (failIfExists ? O_EXCL : O_TRUNC);
  // A new target is private to its owner until the source's mode is applied at the end. Starting
  // with the source's mode could let others read a partial copy.
  const int out = open(to.c_str(), flags, 0600);
  if (out < 0) {
    // Saved first, because close may change errno.
    const int err = errno;
    close(in);
    if (err == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else if (err == ELOOP) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      SetFileOpenError(err, to);
    }
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  int err = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
      break;
    }
    if (n == 0) break;
    size_t done = 0;
    // WriteAll returns only after the whole chunk is written or an error occurs, so a short write
    // cannot leave a gap before the next chunk.
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n), &done)) {
      ok = false;
      err = errno;
      break;
    }
  }
  if (ok) {
    // The mode is set through the open descriptor, so a source of mode 0444 can still be copied:
    // write permission was checked when the target was opened.
    fchmod(out, st.st_mode & 07777);
    // The times come after the last write, since each write would set the modification time to
    // now.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  // Some file systems report a failed write only at close. With ok already false, the earlier
  // error is kept as the cause.
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  close(in);
  if (!ok) {
    // This also removes a target that existed before the call; its old contents were lost when it
    // was opened with O_TRUNC.
    unlink(to.c_str());
    SetLastError(ErrnoToWin32(err));
  }
  return ok;
}

}  // namespace

bool CopyFileW(std::u16string_view from, std::u16string_view to, bool failIfExists) {
  // COPY_FILE_COPY_SYMLINK is not passed on, so a link as the source is followed and the contents
  // of its file are copied.
  return CopyFileExW(from, to, failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

bool CopyFileExW(std::u16string_view from, std::u16string_view to, DWORD flags) {
  std::string hostFrom, hostTo;
  if (!CheckedHostPath(from, &hostFrom) || !CheckedHostPath(to, &hostTo)) return false;
  if (FaultFires(FaultOp::Copy)) return false;
  const bool failIfExists = (flags & COPY_FILE_FAIL_IF_EXISTS) != 0;
  struct stat st {};
  // If lstat fails, control falls through to CopyHostFile, whose open then fails and sets the
  // error.
  if ((flags & COPY_FILE_COPY_SYMLINK) && lstat(hostFrom.c_str(), &st) == 0 &&
      S_ISLNK(st.st_mode)) {
    std::string target(4096, '\0');
    const ssize_t n = readlink(hostFrom.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so. A result that fills all 4096 bytes may be
    // incomplete and is refused; 4095 is the longest accepted.
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
      SetLastErrorFromErrno(n < 0 ? errno : ENAMETOOLONG, hostFrom);
      return false;
    }
    // The link text is copied as it stands. A relative target such as "../x" is therefore resolved
    // from the new link's folder.
    target.resize(static_cast<size_t>(n));
    struct stat existing {};
    if (lstat(hostTo.c_str(), &existing) == 0) {
      // The link takes the place of a file only when asked to, and never
      // that of a folder.
      if (failIfExists || S_ISDIR(existing.st_mode)) {
        SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        return false;
      }
      // symlink does not replace an existing name, so the old entry has to go first.
      if (unlink(hostTo.c_str()) != 0) {
        SetLastErrorFromErrno(errno, hostTo);
        return false;
      }
    }
    if (symlink(target.c_str(), hostTo.c_str()) != 0) {
      SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(errno));
      return false;
    }
    return true;
  }
  return CopyHostFile(hostFrom, hostTo, failIfExists);
}

// Renames without replacing an existing target. result is 0 when the move is done, -1 when it
// failed with the reason in err, and 1 when the check-then-rename fallback should run.
bool MoveFileW(std::u16string_view from, std::u16string_view to) {
  std::string hostFrom, hostTo;
  if (!CheckedHostPath(from, &hostFrom) || !CheckedHostPath(to, &hostTo)) return false;
  if (FaultFires(FaultOp::Rename)) return false;
  struct stat st {};
  // Reports a missing source before the rename is tried, and keeps its type for the move between
  // volumes below.
  if (lstat(hostFrom.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno, hostFrom);
    return false;
  }
  int result = -1;
  int err = 0;
#ifdef RENAME_NOREPLACE
  // The host checks for the target and renames in one step, so a file created at the last moment
  // is not overwritten.
  result = renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE);
  err = result == 0 ? 0 : errno;
  // File systems without RENAME_NOREPLACE answer EINVAL or ENOSYS: fall back
  // to checking, then renaming.
  if (result != 0 && (err == EINVAL || err == ENOSYS || err == ENOTSUP)) result = 1;
#else
  result = 1;
#endif
  if (result == 1) {
    struct stat target {};
    // lstat makes a dangling link count as a taken name; rename would replace it silently.
    if (lstat(hostTo.c_str(), &target) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
    result = rename(hostFrom.c_str(), hostTo.c_str());
    err = result == 0 ? 0 : errno;
  }
  if (result == 0) return true;
  if (err == EEXIST || err == ENOTEMPTY) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  // The device moves files (not folders) between volumes by copying.
  if (err == EXDEV && S_ISREG(st.st_mode)) {
    if (!CopyHostFile(hostFrom, hostTo, true)) {
      // A copy calls a taken name ERROR_FILE_EXISTS, a move calls it ERROR_ALREADY_EXISTS. Callers
      // get the same code whether the move was a rename or a copy.
      if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
    if (unlink(hostFrom.c_str()) != 0) {
      const int unlinkErr = errno;
      // The source could not be removed, so the copy is withdrawn; otherwise the file would exist
      // in both places after a failed move.
      unlink(hostTo.c_str());
      SetLastErrorFromErrno(unlinkErr, hostFrom);
      return false;
    }
    return true;
  }
  // The source was found by the lstat above, so ENOENT is put down to the target's folder. Passing
  // hostTo lets the parent check answer ERROR_PATH_NOT_FOUND for it.
  SetLastErrorFromErrno(err, err == ENOENT ? hostTo : hostFrom);
  return false;
}

namespace {

// The folder part of a host path ("." for a bare name).
std::string HostFolderOf(const std::string& host) {
  const auto slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/note" the part before the slash is empty, while the folder is the root.
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

// Makes a rename in `folder` durable: without it a crash can lose the new
// name although the call returned.
bool FlushHostFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetLastErrorFromErrno(errno, folder);
    return false;
  }
  const bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
  // errno is saved before close can change it, and is used only when fsync failed.
  const int err = errno;
  close(fd);
  if (!ok) SetLastError(err == EIO ? ERROR_WRITE_FAULT : ErrnoToWin32(err));
  return ok;
}

bool FlushRenameFolders(const std::string& from, const std::string& to) {
  const std::string folderTo = HostFolderOf(to);
  const std::string folderFrom = HostFolderOf(from);
  // The target folder goes first, so that the new name is on disk before the removal of the old
  // one is forced out.
  if (!FlushHostFolder(folderTo)) return false;
  // A rename within one folder needs a single flush. The comparison is by text, so two spellings
  // of the same folder merely cost a second one.
  return folderFrom == folderTo || FlushHostFolder(folderFrom);
}

}  // namespace

bool MoveFileExW(std::u16string_view from, std::u16string_view to, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    // MoveFileW makes its own fault check, so a move counts once as a Rename in either branch.
    if (!MoveFileW(from, to)) return false;
  } else {
    std::string hostFrom, hostTo;
    if (!CheckedHostPath(from, &hostFrom) || !CheckedHostPath(to, &hostTo)) return false;
    if (FaultFires(FaultOp::Rename)) return false;
    struct stat target {};
    // A folder is never replaced.
    if (lstat(hostTo.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    // rename swaps the target in one step: another process opening the name finds the old file or
    // the new one, not a gap. There is no copying here, so a move to another volume fails with
    // ERROR_NOT_SAME_DEVICE.
    if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
      const int err = errno;
      SetLastErrorFromErrno(err, err == ENOENT ? hostTo : hostFrom);
      return false;
    }
  }
  if (!(flags & MOVEFILE_WRITE_THROUGH)) return true;
  return FlushRenameFolders(ToHostPath(from), ToHostPath(to));
}

// Puts the replacement under the replaced file's name and carries the old file's mode over to it.
// The replaced file must exist. The rename goes through MoveFileExW and so counts as a Rename for
// fault injection.
bool ReplaceFileW(std::u16string_view replaced, std::u16string_view replacement) {
  std::string hostReplaced, hostReplacement;
  if (!CheckedHostPath(replaced, &hostReplaced) ||
      !CheckedHostPath(replacement, &hostReplacement)) {
    return false;
  }
  struct stat old {};
  // stat gives the mode of the file behind a link; lstat steps in for a dangling link, which may
  // be replaced as well.
  if (stat(hostReplaced.c_str(), &old) != 0 && lstat(hostReplaced.c_str(), &old) != 0) {
    SetLastErrorFromErrno(errno, hostReplaced);
    return false;
  }
  if (S_ISDIR(old.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat now {};
  if (lstat(hostReplacement.c_str(), &now) != 0) {
    SetLastErrorFromErrno(errno, hostReplacement);
    return false;
  }
  if (S_ISLNK(now.st_mode) || S_ISDIR(now.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The mode is set before the rename, so the new file already has it when it appears under the
  // old name. A dangling link has no useful mode of its own, and the replacement then keeps its
  // mode.
  if (!S_ISLNK(old.st_mode) && (now.st_mode & 07777) != (old.st_mode & 07777) &&
      chmod(hostReplacement.c_str(), old.st_mode & 07777) != 0) {
    SetLastErrorFromErrno(errno, hostReplacement);
    return false;
  }
  return MoveFileExW(replacement, replaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Like the device, refuses folders and read-only files with
// ERROR_ACCESS_DENIED (the host would unlink a read-only file).
bool DeleteFileW(std::u16string_view path) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return false;
  if (FaultFires(FaultOp::Delete)) return false;
  struct stat st {};
  // lstat, because unlink removes a link itself and not the file it points to.
  if (lstat(host.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno, host);
    return false;
  }
  // One write bit for anybody is enough to allow the deletion: 0644 passes, 0444 is refused. Links
  // skip the read-only test.
  if (S_ISDIR(st.st_mode) ||
      (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (unlink(host.c_str()) != 0) {
    SetLastErrorFromErrno(errno, host);
    return false;
  }
  return true;
}

bool CreateDirectoryW(std::u16string_view path) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return false;
  if (FaultFires(FaultOp::CreateDirectory)) return false;
  if (mkdir(host.c_str(), 0777) != 0) {
    const int err = errno;
    // mkdir creates one level only, so ENOENT is taken as a missing parent and needs no lookup. An
    // existing name arrives as EEXIST and becomes ERROR_ALREADY_EXISTS.
    SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err));
    return false;
  }
  return true;
}

bool RemoveDirectoryW(std::u16string_view path) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return false;
  if (FaultFires(FaultOp::RemoveDirectory)) return false;
  if (rmdir(host.c_str()) != 0) {
    const int err = errno;
    // POSIX lets rmdir report a folder with entries by either of these codes.
    if (err == ENOTEMPTY || err == EEXIST) {
      SetLastError(ERROR_DIR_NOT_EMPTY);
    } else if (err == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
    } else {
      SetLastErrorFromErrno(err, host);
    }
    return false;
  }
  return true;
}

namespace platform {

// Uses statx because plain stat has no creation time. Only mode, size and times are filled in; the
// other fields of st are zero, so device and inode must not be compared. On failure neither output
// is written.
bool StatxEntry(int dirFd, const char* path, int flags, struct stat* st, FILETIME* created) {
  struct statx sx {};
  if (statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  *st = {};
  st->st_mode = sx.stx_mode;
  st->st_size = static_cast<off_t>(sx.stx_size);
  st->st_atim = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
  st->st_mtim = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
  st->st_ctim = {static_cast<time_t>(sx.stx_ctime.tv_sec), static_cast<long>(sx.stx_ctime.tv_nsec)};
  // File systems without a creation time leave the mask bit clear, and a time of zero is treated
  // the same way. The modification time then stands in for it.
  const bool born =
      (sx.stx_mask & STATX_BTIME) != 0 && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0);
  const struct statx_timestamp& c = born ? sx.stx_btime : sx.stx_mtime;
  *created = UnixToFileTime(c.tv_sec, c.tv_nsec);
  return true;
}

}  // namespace platform

namespace {

DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// stat, or lstat for a dangling symbolic link so that it is still listed.
bool StatEntry(const std::string& host, struct stat* st) {
  // When both calls fail, errno comes from lstat, and GetFileAttributesW reports that one.
  return stat(host.c_str(), st) == 0 || lstat(host.c_str(), st) == 0;
}

// A listed symbolic link: never a folder, so that no walk enters it; a link
// to a file carries that file's size, times and read-only state. `target`
// is the stat of what the link points to, or its own lstat when dangling.
DWORD LinkAttributesOf(const struct stat& target) {
  DWORD attributes = FILE_ATTRIBUTE_REPARSE_POINT;
  if (S_ISDIR(target.st_mode) || S_ISLNK(target.st_mode)) return attributes;
  // A link to a file of mode 0444 gets the reparse point, archive and read-only attributes
  // together.
  return attributes | AttributesOf(target);
}

}  // namespace

// Files report FILE_ATTRIBUTE_ARCHIVE (as files on the device normally do),
// plus FILE_ATTRIBUTE_READONLY when no write bit is set; folders report
// FILE_ATTRIBUTE_DIRECTORY. Dot names are not reported hidden.
DWORD GetFileAttributesW(std::u16string_view path) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (!StatEntry(host, &st)) {
    SetLastErrorFromErrno(errno, host);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat own {};
  const bool link = lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  if (link && S_ISLNK(st.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;  // dangling
  // Unlike a listing, a link to a folder reports FILE_ATTRIBUTE_DIRECTORY here along with the
  // reparse point.
  return AttributesOf(st) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
}

// Only FILE_ATTRIBUTE_READONLY has a host meaning: it clears every write bit
// of a file, and its absence gives the owner write access back. Folders keep
// their mode (a read-only flag on a folder does not stop writes on the
// device either).
bool SetFileAttributesW(std::u16string_view path, DWORD attributes) {
  std::string host;
  if (!CheckedHostPath(path, &host)) return false;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno, host);
    return false;
  }
  if (S_ISDIR(st.st_mode)) return true;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // Adds the owner's bit only when no write bit is left: 0444 becomes 0644, while 0464 stays as
    // it is. The group's and others' former write bits are not restored.
    mode |= S_IWUSR;
  }
  // chmod is reserved for the owner, so leaving it out when the mode is already right lets other
  // users make the call without an error.
  if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0) {
    SetLastErrorFromErrno(errno, host);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- listings

struct FindState {
  std::string folder;  // host form, with a trailing "/"
  // Taken in full by FindFirstFileW, so files added during the walk do not appear and a deleted
  // one is skipped when its turn comes.
  std::vector<std::string> names;
  size_t next = 0;
  // The listed folder stays open so that each entry is looked up relative to
  // it: resolving the full path again for every entry costs a large share of
  // a tree walk.
  DIR* dir = nullptr;
  ~FindState() {
    // Runs on FindClose and also when FindFirstFileW finds no match, so the folder is closed on
    // both paths.
    if (dir) closedir(dir);
  }
};

namespace {

// Covers ASCII and Latin-1 only: U+00E9 becomes U+00C9, while letters beyond that range match only
// themselves.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  // Latin-1 lower-case letters (not U+00F7 and U+00FF).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

// "*" any run, "?" one character, case-insensitive as on the device. A
// trailing ".*" also matches a name without a dot ("*.*" matches "README",
// "note.*" matches "note").
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0;
  // Remembers the latest "*" and where its run began. On a mismatch the run grows by one character
  // and matching resumes after the star: "*ab" on "aab" fails at the second "a", retries from
  // there and succeeds.
  size_t starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  if (p == pattern.size()) return true;
  // For "*.*" on "README" the star takes the whole name and ".*" is left over; for "note.*" on
  // "note" the same two characters remain.
  return pattern.substr(p) == u".*";
}

bool FillFindData(FindState* state, WIN32_FIND_DATAW* data) {
  while (state->next < state->names.size()) {
    // The index moves on before the lookup, so a vanished entry is passed over once and not tried
    // again.
    const std::string& name = state->names[state->next++];
    struct stat st {};
    FILETIME created = 0;
    const int at = state->dir ? dirfd(state->dir) : AT_FDCWD;
    const std::string path = state->dir ? name : state->folder + name;
    if (!platform::StatxEntry(at, path.c_str(), AT_SYMLINK_NOFOLLOW, &st, &created)) {
      continue;  // vanished since the listing
    }
    DWORD attributes;
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      FILETIME targetCreated = 0;
      // Flags of 0 follow the link. If that fails the link is dangling, and st keeps the link's
      // own data.
      if (platform::StatxEntry(at, path.c_str(), 0, &target, &targetCreated)) {
        st = target;
        created = targetCreated;
      }
      attributes = LinkAttributesOf(st);
      if (S_ISDIR(st.st_mode)) st.st_size = 0;
    } else {
      attributes = AttributesOf(st);
    }
    // Filled locally and moved out at the end, so the caller's data is untouched when no entry is
    // left. A null data still uses up the entry.
    WIN32_FIND_DATAW found;
    found.dwFileAttributes = attributes;
    found.ftCreationTime = created;
    found.ftLastAccessTime = platform::UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    found.ftLastWriteTime = platform::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    found.nFileSize = (attributes & FILE_ATTRIBUTE_DIRECTORY) || S_ISDIR(st.st_mode)
                          ? 0
                          : static_cast<std::uint64_t>(st.st_size);
    found.cFileName = platform::Utf8ToUtf16(name);
    if (data) *data = std::move(found);
    return true;
  }
  return false;
}

}  // namespace

HFIND FindFirstFileW(std::u16string_view pattern, WIN32_FIND_DATAW* data) {
  std::string hostPattern;
  if (!CheckedHostPath(pattern, &hostPattern)) return nullptr;
  // Both separators count. Only the part after the last one is a pattern; the part before it names
  // a single folder.
  const auto slash = pattern.find_last_of(u"\\/");
  const std::u16string_view namePattern =
      slash == std::u16string_view::npos ? pattern : pattern.substr(slash + 1);
  std::string folder;
  if (slash == std::u16string_view::npos) {
    folder = "./";
  } else {
    // The separator stays on the folder part: without it, a pattern directly under the root would
    // leave an empty folder name.
    folder = ToHostPath(pattern.substr(0, slash + 1));
  }

  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    const int err = errno;
    SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err));
    return nullptr;
  }
  auto* state = new FindState;
  state->folder = folder;
  for (const char* dot : {".", ".."}) {
    // The dot entries are put first, whatever order readdir has. "*" and "*.*" match both, "*.txt"
    // matches neither.
    if (WildcardMatch(namePattern, platform::Utf8ToUtf16(dot))) state->names.push_back(dot);
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (WildcardMatch(namePattern, platform::Utf8ToUtf16(name))) state->names.push_back(name);
  }
  // From here on the state owns the folder handle, and deleting the state closes it.
  state->dir = dir;

  // Fetches the first entry at once. It fails when no name matched or when every match has
  // vanished, and then no handle is handed out.
  if (!FillFindData(state, data)) {
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return state;
}

bool FindNextFileW(HFIND find, WIN32_FIND_DATAW* data) {
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!FillFindData(find, data)) {
    // This is the normal end of a walk. The handle stays open and still needs FindClose; further
    // calls give the same answer.
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  return true;
}

bool FindClose(HFIND find) {
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Frees the name list and closes the folder; the handle must not be used again.
  delete find;
  return true;
}
