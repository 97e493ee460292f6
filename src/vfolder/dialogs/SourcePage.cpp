#include "vfolder/dialogs/SourcePage.h"

#include <QLineEdit>

#include "foundation/MessageBox.h"
#include "ui/ModalDialog.h"
#include "ui/QtStrings.h"
#include "ui_page138.h"
#include "vfolder/VFFolderSource.h"

NERLO_PAGE_TEMPLATE(138, Ui::Page138);

SourcePage::SourcePage(VFFolderSource* source)
    : PropertyPage(kTemplateId, 89, nullptr), source_(source) {}

void SourcePage::OnInit(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return;
  edit->setText(QString::fromStdU16String(source_->GetFolder()));
}

bool SourcePage::OnApply(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return true;
  return source_->SetFolder(FromQ(edit->text()));
}
