// The entries of one folder with their kind as the folder itself records it
// (readdir's d_type), without a stat per entry: a listing of many notes
// costs one pass over the directory. An entry is looked up only where the
// file system leaves its kind open, and a symbolic link only to tell a link
// to a folder (never a folder to descend) from a link to a file. Times and
// sizes are not part of it: the few callers that need them ask per note
// with GetFolderEntryFacts.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Win32.h"

enum class FolderEntryKind : std::uint8_t {
  kFile,          // a regular file, or a link to one (or a dangling link)
  kFolder,        // a real folder
  kLinkToFolder,  // a symbolic link to a folder: listed as a link, not descended
  kOther,         // a pipe, socket or device: never a note
};

// The times and size of one entry, as FindFirstFileW reports them.
struct FolderEntryFacts {
  FILETIME lastWriteTime = 0;
  FILETIME creationTime = 0;
  std::uint64_t size = 0;
};

// One entry as the sink sees it; valid only during the sink's call.
class FolderEntry {
 public:
  FolderEntry(int dirFd, const char* hostName, std::u16string_view name, FolderEntryKind kind)
      : dirFd_(dirFd), hostName_(hostName), name_(name), kind_(kind) {}
  std::u16string_view Name() const { return name_; }
  FolderEntryKind Kind() const { return kind_; }
  // Looks the entry up (relative to the open folder) for its times and
  // size; false with the last error when it has gone since the listing.
  [[nodiscard]] bool GetFacts(FolderEntryFacts* facts) const;

 private:
  int dirFd_;
  const char* hostName_;
  std::u16string_view name_;
  FolderEntryKind kind_;
};

// Called for each entry but "." and ".." in the folder's own order; return
// false to stop the listing early.
using FolderEntrySink = std::function<bool(const FolderEntry& entry)>;

// Lists the folder at `folder` (inside form, with or without a trailing
// ""). False with the last error when it cannot be opened: a missing
// folder is ERROR_PATH_NOT_FOUND. True when the sink stops the listing.
[[nodiscard]] bool ListFolderEntries(std::u16string_view folder, const FolderEntrySink& sink);
