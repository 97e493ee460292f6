// The entries of a history combo box without Qt; the dialogs copy them to
// and from their QComboBox.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The entries of a combo box with a history, without Qt: entries in display
// order and the selected index (-1 for none).
class HistoryList {
 public:
  std::vector<std::u16string> entries;
  int selected = -1;

  void Clear() {
    entries.clear();
    selected = -1;
  }
  // The combo box's exact-match search: the first entry equal to `text`
  // with ASCII case ignored; -1 when there is none.
  int FindExact(std::u16string_view text) const;
  // The list as SaveHistory stores it: `text` first, then the first `limit`
  // entries without the one FindExact finds (at most limit + 1 in all).
  std::vector<std::u16string> WithNewFront(std::u16string_view text, int limit) const;
};
