/*
 * Asks for the count of a count-limit stage and lets OK through only when the text reads as a
 * number above 0. OnInit shows the number passed in, OnOK checks the edit through
 * ReadPositiveNumber, and Number() changes only once that check has passed.
 */
#include "vfolder/dialogs/NumberFilterDialog.h"

#include <QLineEdit>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_dialog141.h"

NERLO_FORM_TEMPLATE(141, Ui::Dialog141);

namespace {

// The edit is read into a buffer of 32 characters.
constexpr std::size_t kMaxDigits = 31;

constexpr DialogTextPair kTexts[] = {
    {NumberFilterDialog::kLabelId, kMsgNumItemsLabel},
    {IDOK, kMsgOk},
    {IDCANCEL, kMsgCancel},
};

}  // namespace

bool ReadPositiveNumber(std::u16string_view text, std::uint32_t& value) {
  // substr copes with shorter and empty text. Empty text converts to 0 and is refused below like
  // "-5", with `value` left untouched.
  const long number = WToL(text.substr(0, kMaxDigits));
  if (number <= 0) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

NumberFilterDialog::NumberFilterDialog(std::uint32_t number)
    : ModalDialog(141, kMsgNumberFilter, kTexts), number_(number) {}

void NumberFilterDialog::OnInit(QDialog* dialog) {
  auto* edit = DialogItemAs<QLineEdit>(dialog, kNumberId);
  if (!edit) return;
  if (number_ != 0) edit->setText(QString::fromStdU16String(ToU16(number_)));
  edit->setFocus();
  edit->selectAll();
}

bool NumberFilterDialog::OnOK() {
  auto* edit = DialogItemAs<QLineEdit>(Window(), kNumberId);
  // Read into a local first, so a refused entry leaves the number from the constructor in place.
  std::uint32_t number = 0;
  if (!edit || !ReadPositiveNumber(FromQ(edit->text()), number)) {
    ModalMessageBox(Window(), Msg(kMsgPositiveNumber), u"Nerlo", MB_OK | MB_ICONWARNING);
    if (edit) edit->setFocus();
    return false;
  }
  number_ = number;
  return true;
}
