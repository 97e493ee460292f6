#include "vfolder/dialogs/FindFilterDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "foundation/MessageBox.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/HistoryCombo.h"
#include "settings/dialogs/PageControls.h"
#include "ui/QtStrings.h"
#include "ui_dialog140.h"

NERLO_FORM_TEMPLATE(140, Ui::Dialog140);

namespace {

constexpr DialogTextPair kTexts[] = {
    {FindFilterDialog::kLabelId, kMsgSearchStringLabel},
    {FindFilterDialog::kCaseSensitiveId, kMsgCaseSensitive},
    {FindFilterDialog::kIncludeEncryptedId, kMsgIncludeEncrypted},
    {FindFilterDialog::kFileNameId, kMsgFindFileName},
    {FindFilterDialog::kInvertId, kMsgInvertMatch},
    {IDOK, kMsgOk},
    {IDCANCEL, kMsgCancel},
};

}  // namespace

FindFilterDialog::FindFilterDialog(VFPatternSettings initial)
    : FindFilterDialog(std::move(initial), false) {
  editing_ = !settings_.pattern.empty();
}

FindFilterDialog::FindFilterDialog(VFPatternSettings initial, bool editing)
    : ModalDialog(140, kMsgFindFilter, kTexts), settings_(std::move(initial)), editing_(editing) {}

void FindFilterDialog::OnInit(QDialog* dialog) {
  auto* combo = DialogItemAs<QComboBox>(dialog, kComboId);
  if (!combo) return;
  LoadHistory(combo, kSearchHistoryValue);
  const bool editing = editing_;
  if (editing) {
    combo->insertItem(0, QString::fromStdU16String(settings_.pattern));
    combo->setCurrentIndex(0);
  }
  // A stage keeps "include encrypted" only inside its matcher, so when
  // editing the caller hands it in cleared.
  SetChecked(dialog, kCaseSensitiveId, editing && settings_.caseSensitive);
  SetChecked(dialog, kIncludeEncryptedId, editing && settings_.includeEncrypted);
  SetChecked(dialog, kFileNameId, editing && settings_.fileNameOnly);
  SetChecked(dialog, kInvertId, editing && settings_.invert);
  combo->setFocus();
  if (combo->lineEdit()) combo->lineEdit()->selectAll();
}

bool FindFilterDialog::OnOK() {
  QDialog* dialog = Window();
  auto* combo = DialogItemAs<QComboBox>(dialog, kComboId);
  if (!combo) return false;
  // Any text, the empty one included: an empty pattern matches every note.
  settings_.pattern = FromQ(combo->currentText());
  // A history that cannot be written costs only the list; the stage is made
  // all the same.
  (void)SaveHistory(combo, kSearchHistoryValue, settings_.pattern, kSearchHistoryLimit);
  settings_.caseSensitive = Checked(dialog, kCaseSensitiveId);
  settings_.includeEncrypted = Checked(dialog, kIncludeEncryptedId);
  settings_.fileNameOnly = Checked(dialog, kFileNameId);
  settings_.invert = Checked(dialog, kInvertId);
  return true;
}
