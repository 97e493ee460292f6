#include "search/dialogs/FindDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/HistoryCombo.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui/SipState.h"
#include "ui_dialog121.h"

NERLO_FORM_TEMPLATE(121, Ui::Dialog121);

namespace {

constexpr DialogTextPair kTexts[] = {
    {FindDialog::kLabelId, kMsgFindStringLabel},
    {FindDialog::kCaseSensitiveId, kMsgCaseSensitive},
    {FindDialog::kIncludeEncryptedId, kMsgIncludeEncrypted},
    {FindDialog::kFileNameId, kMsgFindFileName},
    {FindDialog::kDirectionGroupId, kMsgDirection},
    {FindDialog::kUpId, kMsgUp},
    {FindDialog::kDownId, kMsgDown},
};

// The check boxes and the direction as last confirmed (the text is the
// history's). A second Ctrl+F must not silently drop "Include encrypted".
FindOptions& SessionOptions() {
  static FindOptions options;
  return options;
}

}  // namespace

FindDialog::FindDialog(bool listMode)
    : ModalDialog(121, kMsgSearchCaption, kTexts), listMode_(listMode) {}

int FindDialog::Run(QWidget* owner) {
  // The soft input panel is up while the string is typed and goes back to
  // how it was afterwards.
  SipInfo sip;
  const bool sipKnown = GetSipInfo(&sip);
  SetSipVisible(true);
  const int ended = ModalDialog::Run(owner);
  if (sipKnown) SetSipVisible(sip.on);
  return ended == IDOK ? IDOK : IDCANCEL;
}

void FindDialog::OnInit(QDialog* dialog) {
  if (auto* combo = DialogItemAs<QComboBox>(dialog, kComboId)) {
    // LoadHistory also keeps what is typed as typed (no case-blind or inline
    // completion).
    LoadHistory(combo, kSearchHistoryValue);
    combo->setFocus();
    if (combo->lineEdit()) combo->lineEdit()->selectAll();
  }
  const FindOptions& last = SessionOptions();
  SetChecked(dialog, kCaseSensitiveId, last.caseSensitive);
  SetChecked(dialog, kIncludeEncryptedId, last.includeEncrypted);
  SetChecked(dialog, kFileNameId, last.findToFileName);
  SetChecked(dialog, kUpId, last.up);
  SetChecked(dialog, kDownId, !last.up);
  // Encrypted notes, file names and the direction only mean something for
  // a walk over the tree; the editor searches its own text forward.
  for (int id : {kIncludeEncryptedId, kFileNameId, kUpId, kDownId}) {
    if (QWidget* item = DialogItem(dialog, id)) item->setEnabled(listMode_);
  }
}

void FindDialog::ResetSessionOptionsForTesting() { SessionOptions() = FindOptions(); }

bool FindDialog::OnOK() {
  QDialog* dialog = Window();
  auto* combo = DialogItemAs<QComboBox>(dialog, kComboId);
  if (!combo) return false;
  const std::u16string text = FromQ(combo->currentText());
  // OK with nothing typed leaves the dialog open.
  if (text.empty()) return false;
  options_.text = text;
  options_.caseSensitive = Checked(dialog, kCaseSensitiveId);
  // The options of a tree walk count only where they could be chosen.
  options_.includeEncrypted = listMode_ && Checked(dialog, kIncludeEncryptedId);
  options_.findToFileName = listMode_ && Checked(dialog, kFileNameId);
  options_.up = listMode_ && Checked(dialog, kUpId);
  // The editor's dialog can only change the case option.
  FindOptions& last = SessionOptions();
  last.caseSensitive = options_.caseSensitive;
  if (listMode_) {
    last.includeEncrypted = options_.includeEncrypted;
    last.findToFileName = options_.findToFileName;
    last.up = options_.up;
  }
  // A history that cannot be written costs the user nothing but the list;
  // the search itself goes on.
  (void)SaveHistory(combo, kSearchHistoryValue, text, kSearchHistoryLimit);
  return true;
}
