/*
 * Runs a one-page sheet that collects a search pattern and three flags for a folder. The caller's
 * request carries data both ways: OnInit reads the folder from it, and OnApply writes the pattern
 * and flags back. Nothing is written before that, so a sheet left without applying leaves the
 * request as it was.
 */
#include "vfolder/dialogs/QuickFilterSheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/HistoryCombo.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui/QtStrings.h"
#include "ui_page123.h"

NERLO_FORM_TEMPLATE(123, Ui::Page123);

namespace {

constexpr DialogTextPair kTexts[] = {
    {QuickFilterPage::kTargetLabelId, kMsgTargetLabel},
    {QuickFilterPage::kSearchLabelId, kMsgSearchLabel},
    {QuickFilterPage::kCaseSensitiveId, kMsgCaseSensitive},
    {QuickFilterPage::kIncludeEncryptedId, kMsgIncludeEncrypted},
    {QuickFilterPage::kFileNameId, kMsgFindFileName},
};

}  // namespace

// The request is borrowed and must outlive the page.
QuickFilterPage::QuickFilterPage(QuickFilterRequest* request)
    : PropertyPage(kTemplateId, kMsgMainPage, nullptr), request_(request) {}

void QuickFilterPage::OnInit(QWidget* page) {
  SetDialogTexts(page, -1, kTexts);
  // The folder as the host writes it ("folder:/Work/").
  SetDialogItemText(page, kFolderId,
                    u"folder:" + FromQ(ToHostForm(u"\\" + request_->folder)));
  if (auto* combo = DialogItemAs<QComboBox>(page, kPatternId)) {
    LoadHistory(combo, kSearchHistoryValue);
    combo->setFocus();
    // lineEdit() is null for a combo that is not editable. Selecting the text lets typing replace
    // it.
    if (combo->lineEdit()) combo->lineEdit()->selectAll();
  }
}

bool QuickFilterPage::OnApply(QWidget* page) {
  auto* combo = DialogItemAs<QComboBox>(page, kPatternId);
  // Without the combo the pattern is empty, but the flags are still read. The history is saved
  // before the move below, which empties `pattern`.
  std::u16string pattern = combo ? FromQ(combo->currentText()) : std::u16string();
  // A history that cannot be written costs only the list.
  if (combo) (void)SaveHistory(combo, kSearchHistoryValue, pattern, kSearchHistoryLimit);
  request_->pattern = std::move(pattern);
  request_->caseSensitive = Checked(page, kCaseSensitiveId);
  request_->includeEncrypted = Checked(page, kIncludeEncryptedId);
  request_->fileNameOnly = Checked(page, kFileNameId);
  return true;
}

// Page and array live on this stack frame, so the sheet may use them only until RunPropertySheet
// returns.
int RunQuickFilterSheet(QuickFilterRequest& request, QWidget* parent) {
  QuickFilterPage page(&request);
  const std::array<PropertyPage*, 1> pages = {&page};
  return RunPropertySheet(parent, pages, Msg(kMsgQuickFilter));
}
