#include "views/NewFolderDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "settings/MessageTable.h"
#include "ui_dialog110.h"
#include "views/ViewSupport.h"

NewFolderDialog::NewFolderDialog(QWidget* parent) : QDialog(parent), ui_(new Ui::Dialog110) {
  ui_->setupUi(this);
  setWindowTitle(ToQ(Msg(kMsgNewFolder)));
  ui_->c1->setText(ToQ(Msg(kMsgOk)));
  ui_->c2->setText(ToQ(Msg(kMsgCancel)));
  ui_->c1008->clear();
  ui_->c1008->setMaxLength(259);
  // The field has no label: it is named after the dialog.
  ui_->c1008->setAccessibleName(windowTitle());
  connect(ui_->c1, &QPushButton::clicked, this, &NewFolderDialog::OnOk);
  connect(ui_->c2, &QPushButton::clicked, this, &NewFolderDialog::reject);
  ui_->c1008->setFocus();
}

NewFolderDialog::~NewFolderDialog() { delete ui_; }

void NewFolderDialog::OnOk() {
  const QString text = ui_->c1008->text();
  // Without a name OK does nothing; the user goes on typing.
  if (text.isEmpty()) return;
  name_ = FromQ(text);
  accept();
}
