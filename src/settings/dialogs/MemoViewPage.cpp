/*
 * Moves the editor's view settings between the Property and the page: three flags as check boxes
 * and the tab stop as text. OnInit shows the stored values and OnApply reads them back; of these
 * only the tab stop can be refused, as a check box has no invalid state.
 */
#include "settings/dialogs/OptionsPages.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui_page119.h"

NERLO_FORM_TEMPLATE(119, Ui::Page119);

namespace {

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kTabstopTextLength = 29;

}  // namespace

void MemoViewPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1020, kMsgKeepCaret},    {1068, kMsgKeepCaretHint},
                                              {1071, kMsgTabStopLabel}, {1069, kMsgTabStopHint},
                                              {1023, kMsgShowTitle},    {1070, kMsgShowTitleHint},
                                              {1076, kMsgNoSaveDialog}};
  SetDialogTexts(page, -1, kTexts);
  const Property* p = GetProperty();
  SetChecked(page, 1020, p->keepCaret != 0);
  SetEditText(page, 1022, ToU16(p->tabstop));
  SetChecked(page, 1023, p->switchWindowTitle != 0);
  SetChecked(page, 1076, p->disableSaveDlg != 0);
}

bool MemoViewPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  p->keepCaret = Flag(page, 1020);
  const long tabstop = WToL(EditText(page, 1022, kTabstopTextLength));
  // A tab stop must be at least 1. For 0 or a negative number the box gets the focus and the
  // result is false, before p->tabstop is assigned, so the old width stays.
  if (tabstop <= 0) {
    Focus(page, 1022);
    return false;
  }
  p->tabstop = static_cast<std::int32_t>(tabstop);
  p->switchWindowTitle = Flag(page, 1023);
  p->disableSaveDlg = Flag(page, 1076);
  return true;
}
