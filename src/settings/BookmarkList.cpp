#include "settings/BookmarkList.h"

#include <limits>

#include "platform/Win32.h"

namespace {

// Entries of a typical list fit without growing.
constexpr std::size_t kInitialCapacity = 120;

// An empty location is stored as one backslash: an empty string would end
// the string list.
constexpr std::u16string_view kEmptyLocationMark = u"\\";

}  // namespace

BookmarkList::BookmarkList(BookmarkTitleLookup lookup) : lookup_(std::move(lookup)) {
  entries_.reserve(kInitialCapacity);
}

const BookmarkEntry* BookmarkList::Add(std::u16string_view location) {
  if (!lookup_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  // The ids are 16-bit; past the last one nothing more can be told apart.
  if (nextId_ == std::numeric_limits<std::uint16_t>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::u16string title;
  if (!lookup_(location, title)) return nullptr;
  BookmarkEntry entry;
  entry.id = nextId_;
  entry.location.assign(location);
  entry.title = std::move(title);
  entries_.push_back(std::move(entry));
  ++nextId_;
  return &entries_.back();
}

void BookmarkList::Clear() {
  entries_.clear();
  nextId_ = kBaseId;
}

bool BookmarkList::Load(const std::vector<std::u16string>& serialized) {
  Clear();
  for (const std::u16string& text : serialized) {
    std::u16string_view location = text;
    if (location == kEmptyLocationMark) location = {};
    if (!Add(location)) return false;
  }
  return true;
}

std::vector<std::u16string> BookmarkList::Serialize() const {
  std::vector<std::u16string> out;
  out.reserve(entries_.size());
  for (const BookmarkEntry& entry : entries_)
    out.push_back(entry.location.empty() ? std::u16string(kEmptyLocationMark) : entry.location);
  return out;
}

const BookmarkEntry* BookmarkList::Find(int commandId) const {
  if (!Contains(commandId)) return nullptr;
  // Ids run without gaps from the base, so the id is the index.
  const std::size_t index = static_cast<std::size_t>(commandId - kBaseId);
  return index < entries_.size() ? &entries_[index] : nullptr;
}
