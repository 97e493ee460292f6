/*
 * Finds history entries without regard to case and builds the reordered history as a copy, leaving
 * the members unchanged.
 */
#include "settings/HistoryList.h"

#include "foundation/Strings.h"

int HistoryList::FindExact(std::u16string_view text) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i], text)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::u16string> HistoryList::WithNewFront(std::u16string_view text, int limit) const {
  std::vector<std::u16string> list;
  list.emplace_back(text);
  int duplicate = FindExact(text);
  // A skipped duplicate still uses up a place: limit 3 with a match at index 1 copies only entries
  // 0 and 2.
  for (int i = 0; i < limit && i < static_cast<int>(entries.size()); ++i) {
    if (i == duplicate) continue;
    list.push_back(entries[i]);
  }
  return list;
}
