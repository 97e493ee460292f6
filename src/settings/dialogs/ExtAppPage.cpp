#include "settings/dialogs/OptionsPages.h"

#include <QPlainTextEdit>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui/QtStrings.h"
#include "ui_page135.h"
#include "views/FileChooser.h"

NERLO_FORM_TEMPLATE(135, Ui::Page135);

namespace {

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kExtAppLength = 259;

// The pattern of the application chooser; the chooser takes it for every
// executable file, as programs here carry no ".exe".
constexpr std::u16string_view kApplicationPattern = u"*.exe";

}  // namespace

void ExtAppPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1064, kMsgUseAssociation},
                                              {1065, kMsgApplication1Label},
                                              {1066, kMsgApplication2Label},
                                              {1069, kMsgExtAppCaution}};
  SetDialogTexts(page, -1, kTexts);
  if (auto* note = DialogItemAs<QPlainTextEdit>(page, 1069)) note->setReadOnly(true);
  const Property* p = GetProperty();
  SetChecked(page, 1064, p->useSoftwareAssoc != 0);
  LimitEditText(page, 1025, kExtAppLength);
  LimitEditText(page, 1026, kExtAppLength);
  // The applications are shown as the host writes their paths; the
  // settings keep the program's form.
  SetEditText(page, 1025, FromQ(ToHostForm(p->extApp1)));
  SetEditText(page, 1026, FromQ(ToHostForm(p->extApp2)));
}

namespace {

std::u16string ApplicationPath(QWidget* page, int field) {
  return FromHostForm(ToQ(EditText(page, field, kExtAppLength)));
}

}  // namespace

int ExtAppPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked || (controlId != 1067 && controlId != 1068)) return 0;
  FileChooser chooser;
  const int field = controlId == 1067 ? 1025 : 1026;
  if (chooser.Run(page, Msg(kMsgChooseApplication), kApplicationPattern,
                  ApplicationPath(page, field)) == IDOK)
    SetEditText(page, field, FromQ(ToHostForm(chooser.GetResult())));
  return 0;
}

bool ExtAppPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  p->useSoftwareAssoc = Flag(page, 1064);
  p->extApp1 = ApplicationPath(page, 1025);
  p->extApp2 = ApplicationPath(page, 1026);
  return true;
}
