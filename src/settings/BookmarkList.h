// The bookmarked note and folder locations in menu order, each with the
// command id of its menu item and the title the note store gives for it.
//
// The list does not reach the note store itself (the store is a layer above
// the settings): whoever owns the list hands it a title lookup, which parses
// the location and asks the store for its headline. The program's lookup is
// StoreBookmarkTitle (settings/dialogs/BookmarkMenu.h); tests pass their own.
//
// Ids run from BaseId() upwards without gaps, in entry order; an id belongs to
// the list when BaseId() <= id < NextId(). "BookMark" holds Serialize(): the
// locations in order, an empty location written as a single backslash so that
// it does not end the string list early.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct BookmarkEntry {
  std::uint16_t id = 0;
  std::u16string location;  // a NoteURI text
  std::u16string title;
};

// True with the title when the location parses and the store gives it a
// title; false (last error set) otherwise. May ask for the password (".chs").
using BookmarkTitleLookup =
    std::function<bool(std::u16string_view location, std::u16string& title)>;

class BookmarkList {
 public:
  static constexpr std::uint16_t kBaseId = 41000;

  explicit BookmarkList(BookmarkTitleLookup lookup = {});


  // Looks the title up and appends an entry with the next id. nullptr (last
  // error set, nothing added) when the lookup fails, there is no lookup
  // (ERROR_INVALID_FUNCTION) or the ids are used up (ERROR_NOT_ENOUGH_MEMORY).
  // The pointer stays valid until the list next changes.
  const BookmarkEntry* Add(std::u16string_view location);
  // Frees all entries; the next id is the base again.
  void Clear();
  // Clear, then Add each string in order ("\" adds an empty location); false
  // at the first string that cannot be added, keeping the entries before it.
  [[nodiscard]] bool Load(const std::vector<std::u16string>& serialized);
  // The strings "BookMark" holds (SaveStringList adds the closing empty one).
  std::vector<std::u16string> Serialize() const;

  const BookmarkEntry* Find(int commandId) const;
  bool Contains(int commandId) const { return commandId >= kBaseId && commandId < nextId_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  const BookmarkEntry& At(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  std::uint16_t BaseId() const { return kBaseId; }
  std::uint16_t NextId() const { return nextId_; }

 private:
  BookmarkTitleLookup lookup_;
  std::uint16_t nextId_ = kBaseId;
  std::vector<BookmarkEntry> entries_;
};
