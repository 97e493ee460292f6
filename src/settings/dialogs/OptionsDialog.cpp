#include "settings/dialogs/OptionsDialog.h"

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/OptionsPages.h"
#include "shell/ModalMessageBox.h"

int ShowOptionsDialog(Property* property, QWidget* owner, std::u16string_view currentLocation) {
  MemoPage memo(property);
  TopPage top(property, currentLocation);
  SecurityPage security(property);
  FontPage font(property);
  DatePage date(property);
  MemoViewPage memoView(property);
  ExtAppPage extApp(property);
  AppButtonPage appButton(property);
  SipPage sip(property);
  PropertyPage* const pages[] = {&memo,     &top,    &security,  &font, &date,
                                 &memoView, &extApp, &appButton, &sip};
  if (RunPropertySheet(owner, pages, Msg(128)) != 1) return 2;
  if (!property->Save()) (void)ModalMessageBox(nullptr, Msg(46), u"ERROR", MB_OK | MB_ICONERROR);
  return 1;
}
