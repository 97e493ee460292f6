/*
 * Edits a day count together with a choice between newer and older. OnInit shows the values from
 * the constructor; OnOK checks the text and stores both values, which the caller reads after IDOK.
 * Refused input keeps the dialog open and leaves both values as they were.
 */
#include "vfolder/dialogs/TimestampFilterDialog.h"

#include <QLineEdit>
#include <QRadioButton>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_dialog142.h"
#include "vfolder/dialogs/NumberFilterDialog.h"

NERLO_FORM_TEMPLATE(142, Ui::Dialog142);

namespace {

constexpr DialogTextPair kTexts[] = {
    {TimestampFilterDialog::kDaysLabelId, kMsgDaysBefore},
    {TimestampFilterDialog::kNewerId, kMsgNewer},
    {TimestampFilterDialog::kOlderId, kMsgOlder},
    {IDOK, kMsgOk},
    {IDCANCEL, kMsgCancel},
};

}  // namespace

TimestampFilterDialog::TimestampFilterDialog(std::uint32_t days, bool newer)
    : ModalDialog(142, kMsgTimestampFilter, kTexts), days_(days), newer_(newer) {}

void TimestampFilterDialog::OnInit(QDialog* dialog) {
  auto* edit = DialogItemAs<QLineEdit>(dialog, kDaysId);
  auto* newer = DialogItemAs<QRadioButton>(dialog, kNewerId);
  auto* older = DialogItemAs<QRadioButton>(dialog, kOlderId);
  // A new stage (days 0) starts empty and newer.
  const bool showOlder = days_ != 0 && !newer_;
  // With days 7 and newer false, Older is checked; with days 0 and newer false, Newer still is.
  if (newer) newer->setChecked(!showOlder);
  if (older) older->setChecked(showOlder);
  if (!edit) return;
  if (days_ != 0) edit->setText(QString::fromStdU16String(ToU16(days_)));
  edit->setFocus();
  edit->selectAll();
}

bool TimestampFilterDialog::OnOK() {
  QDialog* dialog = Window();
  auto* edit = DialogItemAs<QLineEdit>(dialog, kDaysId);
  std::uint32_t days = 0;
  // The number is read into a local, so days_ changes only once the text is accepted. Returning
  // false puts the user back in the edit.
  if (!edit || !ReadPositiveNumber(FromQ(edit->text()), days)) {
    ModalMessageBox(dialog, Msg(kMsgPositiveNumber), u"Nerlo", MB_OK | MB_ICONWARNING);
    if (edit) edit->setFocus();
    return false;
  }
  days_ = days;
  auto* newer = DialogItemAs<QRadioButton>(dialog, kNewerId);
  newer_ = newer && newer->isChecked();
  return true;
}
