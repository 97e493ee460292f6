/*
 * Reads and writes the controls of a page, looking each one up by its id on every call. A control
 * that is not found is passed over: writes do nothing, and reads give false, 0 or an empty text.
 */
#include "settings/dialogs/PageControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "ui/ModalDialog.h"
#include "ui/QtStrings.h"

std::u16string Cut(const QString& text, std::size_t length) {
  return FromQ(text).substr(0, length);
}

// QAbstractButton is the common base of QCheckBox and QRadioButton, so one lookup serves both.
bool Checked(QWidget* page, int id) {
  auto* button = DialogItemAs<QAbstractButton>(page, id);
  return button && button->isChecked();
}

void SetChecked(QWidget* page, int id, bool on) {
  if (auto* button = DialogItemAs<QAbstractButton>(page, id)) button->setChecked(on);
}

DWORD Flag(QWidget* page, int id) { return Checked(page, id) ? 1 : 0; }

std::u16string EditText(QWidget* page, int id, std::size_t length) {
  auto* edit = DialogItemAs<QLineEdit>(page, id);
  return edit ? Cut(edit->text(), length) : std::u16string();
}

void SetEditText(QWidget* page, int id, std::u16string_view text) {
  if (auto* edit = DialogItemAs<QLineEdit>(page, id)) edit->setText(ToQ(text));
}

void LimitEditText(QWidget* page, int id, std::size_t length) {
  QLineEdit* edit = DialogItemAs<QLineEdit>(page, id);
  // An editable combo box keeps its text in an inner QLineEdit. For one that is not editable
  // lineEdit() gives null, and no limit is set.
  if (!edit) {
    if (auto* combo = DialogItemAs<QComboBox>(page, id)) edit = combo->lineEdit();
  }
  if (edit) edit->setMaxLength(static_cast<int>(length));
}

void Focus(QWidget* page, int id) {
  if (QWidget* item = DialogItem(page, id)) item->setFocus(Qt::OtherFocusReason);
}

// Focus a combo box and select its text, so the user types over it.
void FocusAndSelect(QComboBox* combo) {
  combo->setFocus(Qt::OtherFocusReason);
  if (QLineEdit* edit = combo->lineEdit()) edit->selectAll();
}
