// Small reads and writes of a property page's controls, found by control id,
// shared by the pages of the Options dialog.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Win32.h"

class QComboBox;
class QWidget;

// The text cut to `length` characters, as a fixed buffer would take it.
std::u16string Cut(const QString& text, std::size_t length);
// Check boxes and radio buttons.
bool Checked(QWidget* page, int id);
void SetChecked(QWidget* page, int id, bool on);
// 1 when the box is checked, else 0, as the settings store flags.
DWORD Flag(QWidget* page, int id);
std::u16string EditText(QWidget* page, int id, std::size_t length);
void SetEditText(QWidget* page, int id, std::u16string_view text);
// An edit field (or an editable combo box) that takes at most `length`
// characters as they are typed, so a text is never cut without a word
// when it is read with EditText or Cut.
void LimitEditText(QWidget* page, int id, std::size_t length);
void Focus(QWidget* page, int id);
// Focus a combo box and select its text, so the user types over it.
void FocusAndSelect(QComboBox* combo);
