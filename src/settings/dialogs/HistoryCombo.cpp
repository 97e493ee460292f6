#include "settings/dialogs/HistoryCombo.h"

#include <QComboBox>
#include <QCompleter>

#include "settings/Property.h"
#include "ui/QtStrings.h"

HistoryList ComboToHistory(const QComboBox* combo) {
  HistoryList list;
  if (!combo) return list;
  for (int i = 0; i < combo->count(); ++i) list.entries.push_back(FromQ(combo->itemText(i)));
  list.selected = combo->currentIndex();
  return list;
}

void LoadHistory(QComboBox* combo, std::u16string_view valueName) {
  if (!combo) return;
  // What is typed stays as typed: with Qt's case-blind completer, Enter
  // would swap "MEETING" for a history entry "meeting" (and a folder for
  // another one that differs only in case).
  // Nor is a typed text ever completed inline: "mee" and OK must store
  // "mee", not the "meeting" the completer had appended (and "\\" must not
  // become a whole root folder). Matches are offered in a popup only.
  if (QCompleter* completer = combo->completer()) {
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
  }
  HistoryList list;
  LoadHistory(&list, valueName);
  if (list.entries.empty()) return;
  for (const std::u16string& entry : list.entries) combo->addItem(ToQ(entry));
  combo->setCurrentIndex(0);
}

void ShowHistoryInHostForm(QComboBox* combo) {
  if (!combo) return;
  for (int i = 0; i < combo->count(); ++i)
    combo->setItemText(i, ToHostForm(FromQ(combo->itemText(i))));
  if (combo->isEditable() && combo->currentIndex() >= 0)
    combo->setEditText(combo->itemText(combo->currentIndex()));
}

HistoryList HostFormComboToHistory(const QComboBox* combo) {
  HistoryList list = ComboToHistory(combo);
  for (std::u16string& entry : list.entries) entry = FromHostForm(ToQ(entry));
  return list;
}

bool SaveHistory(const QComboBox* combo, std::u16string_view valueName, std::u16string_view newText,
                 int limit) {
  return SaveHistory(ComboToHistory(combo), valueName, newText, limit);
}
