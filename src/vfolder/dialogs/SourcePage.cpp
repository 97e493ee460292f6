#include "vfolder/dialogs/SourcePage.h"

#include <QLineEdit>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_page138.h"
#include "vfolder/VFFolderSource.h"

NERLO_PAGE_TEMPLATE(138, Ui::Page138);

namespace {}  // namespace

SourcePage::SourcePage(VFFolderSource* source)
    : PropertyPage(kTemplateId, kMsgSourcePage, nullptr), source_(source) {}

void SourcePage::OnInit(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return;
  edit->setText(QString::fromStdU16String(source_->GetFolder()));
}

bool SourcePage::OnApply(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return true;
  const std::u16string folder = FromQ(edit->text());
  if (!VFFolderSource::StaysInsideRoot(folder)) {
    // The page stays open with the text, so it can be mended.
    ModalMessageBox(page, Msg(kMsgOutsideRoot), u"Nerlo", MB_OK | MB_ICONWARNING);
    edit->setFocus();
    return false;
  }
  return source_->SetFolder(folder);
}
