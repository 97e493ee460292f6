// Dialog 110: asks for the name of a new folder. OK needs a name.
#pragma once

#include <QDialog>
#include <string>

namespace Ui {
class Dialog110;
}

class NewFolderDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewFolderDialog(QWidget* parent = nullptr);
  ~NewFolderDialog() override;

  std::u16string Name() const { return name_; }

 private:
  void OnOk();

  Ui::Dialog110* ui_;
  std::u16string name_;
};
