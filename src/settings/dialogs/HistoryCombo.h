// The history of a combo box ("TopDirHistory", "SearchHistory") on a
// QComboBox: the Qt side of LoadHistory / SaveHistory of settings/Property.h,
// which work on a Qt-free HistoryList.
#pragma once

#include <string_view>

#include "settings/HistoryList.h"

class QComboBox;

// The box's entries and current index as a HistoryList.
HistoryList ComboToHistory(const QComboBox* combo);
// A box of paths shows them in the host's form ("/home/ann"); its
// history keeps the program's form. These turn every entry between the two.
void ShowHistoryInHostForm(QComboBox* combo);
HistoryList HostFormComboToHistory(const QComboBox* combo);
// Appends every stored string of the value to the box in order and selects
// entry 0 (the newest), so an editable box shows it as its text; a missing
// value leaves the box as it is. The box's completer is made case-sensitive,
// so that a typed text is not replaced by an entry differing only in case.
void LoadHistory(QComboBox* combo, std::u16string_view valueName);
// Stores `newText` first, then the box's first `limit` entries without the
// one equal to `newText` (ASCII case ignored). False (last error set) when
// the registry could not be written.
[[nodiscard]] bool SaveHistory(const QComboBox* combo, std::u16string_view valueName,
                               std::u16string_view newText, int limit);
