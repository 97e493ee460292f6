#include "settings/dialogs/OptionsPages.h"

#include <QPlainTextEdit>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page116.h"

NERLO_FORM_TEMPLATE(116, Ui::Page116);

namespace {

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kDateFormatTextLength = 254;
// The help box of the date page keeps its columns at 16 dialog units; a
// dialog unit across is a quarter of the average character width.
constexpr int kDateHelpTabStopUnits = 16;

}  // namespace

void DatePage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {
      {1066, kMsgDate1Label}, {1067, kMsgDate2Label}, {1032, kMsgDateFormatHelp}};
  SetDialogTexts(page, -1, kTexts);
  if (auto* help = DialogItemAs<QPlainTextEdit>(page, 1032)) {
    help->setReadOnly(true);
    help->setTabStopDistance(help->fontMetrics().averageCharWidth() * kDateHelpTabStopUnits / 4.0);
  }
  LimitEditText(page, 1017, kDateFormatTextLength);
  LimitEditText(page, 1018, kDateFormatTextLength);
  SetEditText(page, 1017, GetProperty()->dateFormat1);
  SetEditText(page, 1018, GetProperty()->dateFormat2);
}

bool DatePage::OnApply(QWidget* page) {
  GetProperty()->dateFormat1 = EditText(page, 1017, kDateFormatTextLength);
  GetProperty()->dateFormat2 = EditText(page, 1018, kDateFormatTextLength);
  return true;
}
