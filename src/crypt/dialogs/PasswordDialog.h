// Dialog 105 "Password": field 1001 takes the password, field 1006 (usable
// only when the password is about to encrypt something) takes it again.
// Both hide what is typed and each has its label (1008, 1009). Line 1010
// says, when there is something to say, that the last password was wrong
// and which note or folder the password is for.
#pragma once

#include <QDialog>
#include <string_view>

#include "foundation/SecureBuffer.h"

class QLineEdit;
class PasswordManager;
namespace Ui {
class Dialog105;
}

class PasswordDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 105;

  PasswordDialog(bool confirm, QWidget* parent = nullptr);
  ~PasswordDialog() override;

  // The accepted password (UTF-16); empty before OK. Moved out: the dialog
  // keeps no copy.
  SecureText TakePassword();
  // Fills line 1010: `wasWrong` when this request follows a password that
  // proved wrong; `subject` the note's or folder's path relative to the
  // root ("\" separators; empty: none named). Hidden when it says nothing.
  void ShowRequest(bool wasWrong, std::u16string_view subject);

 public slots:
  void reject() override;

 private:
  void OnOk();
  void EmptyFields();
  void FitToRequest();

  Ui::Dialog105* ui_;
  bool confirm_;
  SecureText password_;
};

// Shows the dialog modally over `owner` with the modal flag raised: IDOK with
// the password, or IDCANCEL. GUI thread only.
int RunPasswordDialog(QWidget* owner, bool confirm, SecureText& password, bool wasWrong = false,
                      std::u16string_view subject = {});

// Makes the dialog the manager's prompt. A request from another thread (the
// search worker) is carried to the GUI thread and waited for.
void InstallPasswordDialog(PasswordManager& manager, QWidget* owner);
