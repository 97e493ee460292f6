#include "platform/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/PlatformInternal.h"
#include "platform/Utf8Codec.h"

namespace {

class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() { closedir(dir_); }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

FolderEntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FolderEntryKind::kFolder;
  if (S_ISREG(mode)) return FolderEntryKind::kFile;
  return FolderEntryKind::kOther;
}

// The kind of an entry the directory leaves open (DT_UNKNOWN) or of a link.
FolderEntryKind LookUp(int dirFd, const char* name, unsigned char type) {
  struct stat st {};
  if (type == DT_LNK) {
    // A link's target decides only between a link to a folder and a link
    // to a file; a dangling link stays a file (reading it fails cleanly).
    if (fstatat(dirFd, name, &st, 0) != 0) return FolderEntryKind::kFile;
    return S_ISDIR(st.st_mode) ? FolderEntryKind::kLinkToFolder : FolderEntryKind::kFile;
  }
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return FolderEntryKind::kOther;
  if (S_ISLNK(st.st_mode)) return LookUp(dirFd, name, DT_LNK);
  return KindOfMode(st.st_mode);
}

}  // namespace

bool ListFolderEntries(std::u16string_view folder, const FolderEntrySink& sink) {
  std::string host;
  if (!platform::CheckedHostPath(folder, &host)) return false;
  if (host.empty() || host.back() != '/') host += '/';
  DIR* dir = opendir(host.c_str());
  if (!dir) {
    const int err = errno;
    SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err));
    return false;
  }
  DirCloser closer(dir);
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    FolderEntryKind kind;
    switch (entry->d_type) {
      case DT_DIR:
        kind = FolderEntryKind::kFolder;
        break;
      case DT_REG:
        kind = FolderEntryKind::kFile;
        break;
      case DT_FIFO:
      case DT_SOCK:
      case DT_CHR:
      case DT_BLK:
        kind = FolderEntryKind::kOther;
        break;
      default:  // DT_LNK, DT_UNKNOWN
        kind = LookUp(fd, name, entry->d_type);
        break;
    }
    const std::u16string wide = platform::Utf8ToUtf16(name);
    if (!sink(FolderEntry(fd, name, wide, kind))) break;
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool FolderEntry::GetFacts(FolderEntryFacts* facts) const {
  struct stat st {};
  FILETIME created = 0;
  // Through a link to its target, as the listings always reported; a
  // dangling link reports the link itself.
  if (!platform::StatxEntry(dirFd_, hostName_, 0, &st, &created) &&
      !platform::StatxEntry(dirFd_, hostName_, AT_SYMLINK_NOFOLLOW, &st, &created)) {
    const int err = errno;
    SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToWin32(err));
    return false;
  }
  facts->lastWriteTime = platform::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  facts->creationTime = created;
  facts->size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  return true;
}
