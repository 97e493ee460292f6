/*
 * Moves the five appButton flags and disableExtraActionButton between the Property object and the
 * page's check boxes: OnInit fills the boxes, OnApply reads them back.
 */
#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page120.h"

NERLO_FORM_TEMPLATE(120, Ui::Page120);

namespace {

// Check box and setting index of each hardware button, then the key filter.
constexpr int kAppButtonBoxes[5] = {1021, 1023, 1024, 1022, 1025};
constexpr int kDisableExtraActionBox = 1037;

}  // namespace

void AppButtonPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {
      {1021, kMsgButton1}, {1023, kMsgButton2},       {1024, kMsgButton3},      {1022, kMsgButton4},
      {1025, kMsgButton5}, {1075, kMsgAppButtonHint}, {1037, kMsgNoCloseOnEdit}};
  SetDialogTexts(page, -1, kTexts);
  const Property* p = GetProperty();
  // Box ids do not follow button order: appButton[1] pairs with 1023 and appButton[3] with 1022,
  // so 1021 + i would mix up the buttons.
  for (int i = 0; i < 5; ++i) SetChecked(page, kAppButtonBoxes[i], p->appButton[i] != 0);
  SetChecked(page, kDisableExtraActionBox, p->disableExtraActionButton != 0);
}

bool AppButtonPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  for (int i = 0; i < 5; ++i) p->appButton[i] = Flag(page, kAppButtonBoxes[i]);
  p->disableExtraActionButton = Flag(page, kDisableExtraActionBox);
  // No box state is refused, and the new values stay in memory until Property::Save writes them.
  return true;
}
