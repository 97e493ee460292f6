#include "search/NoteFileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"

namespace {

// Large enough for nearly every note in one read.
constexpr std::size_t kInitialBuffer = 64 * 1024;

}  // namespace

NoteFileReader::~NoteFileReader() {
  Wipe();
  ReleaseFolder();
}

void NoteFileReader::KeepFolders() { keepFolders_ = true; }

void NoteFileReader::ReleaseFolder() {
  keepFolders_ = false;
  if (folderFd_ >= 0) close(folderFd_);
  folderFd_ = -1;
  folder_.clear();
}

void NoteFileReader::Wipe() {
  if (used_ > 0) SecureZero(buffer_.get(), used_);
  used_ = 0;
}

void NoteFileReader::Grow(std::size_t size) {
  auto bigger = std::make_unique_for_overwrite<char[]>(size);
  if (used_ > 0) {
    std::memcpy(bigger.get(), buffer_.get(), used_);
    SecureZero(buffer_.get(), used_);
  }
  buffer_ = std::move(bigger);
  capacity_ = size;
}

bool NoteFileReader::Read(std::u16string_view fullPath, std::string_view& bytes) {
  Wipe();
  if (fullPath.empty() || fullPath.size() >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(fullPath.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const std::string host = ToHostPath(fullPath);
  // O_NONBLOCK: a FIFO that happens to carry a note's name must not hang the
  // search; it makes no difference to a regular file.
  const std::size_t slash = host.rfind('/');
  const std::string_view folder =
      slash == std::string::npos ? std::string_view() : std::string_view(host).substr(0, slash + 1);
  if (folder != folder_ || !keepFolders_) {
    if (folderFd_ >= 0) close(folderFd_);
    folderFd_ = -1;
    folder_.clear();
    if (keepFolders_ && !folder.empty()) {
      folder_.assign(folder);
      folderFd_ = open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (folderFd_ < 0) folder_.clear();  // the full path is used instead
    }
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = folderFd_ >= 0 ? openat(folderFd_, host.c_str() + slash + 1, flags)
                        : open(host.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && folderFd_ >= 0 && errno == ENOENT) {
    // The kept folder may have been removed and made anew: go by the path.
    do {
      fd = open(host.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) {
    const int err = errno;
    SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToWin32(err));
    return false;
  }
  if (capacity_ < kInitialBuffer) Grow(kInitialBuffer);
  bool ok = true;
  for (;;) {
    if (used_ == capacity_) Grow(capacity_ * 2);
    const std::size_t room = capacity_ - used_;
    const ssize_t n = read(fd, buffer_.get() + used_, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      SetLastError(err == EISDIR ? ERROR_ACCESS_DENIED : ErrnoToWin32(err));
      ok = false;
      break;
    }
    used_ += static_cast<std::size_t>(n);
    // A regular file gives fewer bytes than asked for only at its end, so a
    // short read ends the file without the extra read that would return 0.
    if (static_cast<std::size_t>(n) < room) break;
  }
  close(fd);
  if (!ok) {
    Wipe();
    return false;
  }
  bytes = std::string_view(buffer_.get(), used_);
  return true;
}
