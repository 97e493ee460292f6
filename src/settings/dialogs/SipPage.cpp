/*
 * Maps a single check box to a number in the Property, 16 for checked and 0 for cleared.
 */
#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page128.h"

NERLO_FORM_TEMPLATE(128, Ui::Page128);

namespace {

constexpr std::int32_t kSipKeepSpace = 16;

}  // namespace

void SipPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1044, kMsgKeepSipSpace}};
  SetDialogTexts(page, -1, kTexts);
  SetChecked(page, 1044, GetProperty()->sipSizeDelta != 0);
}

bool SipPage::OnApply(QWidget* page) {
  // OnInit shows any nonzero value as checked, so a stored 8 becomes 16 here.
  GetProperty()->sipSizeDelta = Checked(page, 1044) ? kSipKeepSpace : 0;
  return true;
}
