// One folder level, sorted: subfolders first, then notes (".txt", ".chi",
// ".chs"), each group by name without regard to case. View-state files and
// every other file are left out. On request each entry also gets its
// location and the title the tree shows for it (from the repository).
// The listing takes each entry's kind from the folder itself: no lookup per
// entry (see platform/FolderEntries.h); a symbolic link to a folder is not
// a folder to descend and is left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Win32.h"

class DirectoryList {
 public:
  static constexpr DWORD kMakeURI = 1;   // make each entry's location
  static constexpr DWORD kGetTitle = 2;  // look up each entry's title (needs kMakeURI's location)

  // `prefix` is the listed folder's location ending with "/" (needed with
  // kMakeURI or kGetTitle).
  [[nodiscard]] bool Init(DWORD flags, std::u16string_view prefix);
  // Lists the folder of `pattern` (a folder's full path followed by "*.*";
  // any other name pattern is refused with ERROR_INVALID_PARAMETER) and
  // sorts it. A missing or empty folder lists nothing and succeeds. False
  // when a location cannot be parsed or a title cannot be had (for example a
  // ".chs" note whose password is refused); the entries are then unsorted.
  [[nodiscard]] bool Load(std::u16string_view pattern);

  // True when the last Load saw a file whose name an interrupted save or
  // conversion may have left ("~" followed by more, or ending in ".tmp"),
  // also past an entry that made it fail: only then can
  // Repository::RecoverLeftovers find anything to do in the folder.
  bool SawLeftoverNames() const { return sawLeftoverNames_; }

  int GetCount() const { return static_cast<int>(entries_.size()); }
  std::u16string_view GetFileName(int index) const;
  // Empty unless kMakeURI was given.
  std::u16string_view GetURI(int index) const;
  // Empty unless kGetTitle was given.
  std::u16string_view GetTitle(int index) const;
  bool IsFolder(int index) const;

  void Free();

 private:
  // Pool offsets with the lengths, so that neither the sort nor a reader
  // ever scans a text for its end.
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  struct Entry {
    Text name;
    Text uri;
    Text title;
    bool folder = false;
    // The name's first eight characters after those all names share (see
    // WcsICmpKey): most comparisons of the sort end there.
    std::uint64_t key = 0;
    std::uint64_t key2 = 0;
  };
  std::u16string_view PoolText(Text text) const;
  Text AddText(std::u16string_view text);

  bool makeUri_ = false;
  bool getTitle_ = false;
  bool sawLeftoverNames_ = false;
  std::u16string prefix_;
  std::vector<Entry> entries_;
  std::u16string pool_;
};
