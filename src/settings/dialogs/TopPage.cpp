/*
 * Edits the default note as text, which two buttons can replace with the location given at
 * construction or with nothing. The buttons change only the edit box; the Property gets the text
 * in OnApply.
 */
#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page127.h"

NERLO_FORM_TEMPLATE(127, Ui::Page127);

namespace {

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kDefaultNoteLength = 259;

}  // namespace

void TopPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {
      {1072, kMsgTopPageLabel}, {1047, kMsgUseSelected}, {1048, kMsgUseBlank}};
  SetDialogTexts(page, -1, kTexts);
  // The same limit is used when OnApply reads the text back.
  LimitEditText(page, 1046, kDefaultNoteLength);
  SetEditText(page, 1046, GetProperty()->defaultNote);
}

int TopPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  // Edit changes in the box arrive here too and need no action.
  if (notifyCode != kNotifyClicked) return 0;
  if (controlId == 1047)
    SetEditText(page, 1046, currentLocation_);
  else if (controlId == 1048)
    SetEditText(page, 1046, {});
  return 0;
}

bool TopPage::OnApply(QWidget* page) {
  GetProperty()->defaultNote = EditText(page, 1046, kDefaultNoteLength);
  return true;
}
