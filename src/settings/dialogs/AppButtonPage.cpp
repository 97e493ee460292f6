#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page120.h"

NERLO_PAGE_TEMPLATE(120, Ui::Page120);

namespace {

// Check box and setting index of each hardware button, then the key filter.
constexpr int kAppButtonBoxes[5] = {1021, 1023, 1024, 1022, 1025};
constexpr int kDisableExtraActionBox = 1037;

}  // namespace

void AppButtonPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1021, 258}, {1023, 259}, {1024, 260}, {1022, 261},
                                              {1025, 262}, {1075, 263}, {1037, 264}};
  SetDialogTexts(page, -1, kTexts);
  const Property* p = GetProperty();
  for (int i = 0; i < 5; ++i) SetChecked(page, kAppButtonBoxes[i], p->appButton[i] != 0);
  SetChecked(page, kDisableExtraActionBox, p->disableExtraActionButton != 0);
}

bool AppButtonPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  for (int i = 0; i < 5; ++i) p->appButton[i] = Flag(page, kAppButtonBoxes[i]);
  p->disableExtraActionButton = Flag(page, kDisableExtraActionBox);
  return true;
}
