/*
 * Shows the password time-out and the random-file-name switch for editing and copies them back to
 * the shared Property. OnInit loads the controls from it on first showing; OnApply checks the
 * time-out before storing either value.
 */
#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page111.h"

NERLO_FORM_TEMPLATE(111, Ui::Page111);

namespace {

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kTimeOutTextLength = 63;

constexpr int kMaxPassTimeOut = 60;

}  // namespace

void SecurityPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1062, kMsgPasswordTimeoutLabel},
                                              {1063, kMsgPasswordTimeoutHint},
                                              {1077, kMsgRandomFileName},
                                              {1078, kMsgRandomFileNameHint}};
  SetDialogTexts(page, -1, kTexts);
  SetEditText(page, 1010, ToU16(GetProperty()->passTimeOut));
  SetChecked(page, 1077, GetProperty()->useSafeFileName != 0);
}

bool SecurityPage::OnApply(QWidget* page) {
  // The accepted range is 1 to 60: an entry of 60 is stored, while 0 and 61 are refused.
  const long minutes = WToL(EditText(page, 1010, kTimeOutTextLength));
  // Compared unsigned, so a negative number counts as too large.
  if (minutes == 0 || static_cast<unsigned long>(minutes) > kMaxPassTimeOut) {
    Focus(page, 1010);
    return false;
  }
  // Both settings are written only after the check, so a refused page leaves the Property as it
  // was.
  GetProperty()->passTimeOut = static_cast<std::int32_t>(minutes);
  GetProperty()->useSafeFileName = Flag(page, 1077);
  return true;
}
