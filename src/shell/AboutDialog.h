// Dialog 103: the version label and the about text with the notices of the
// libraries the program uses and the credits.
#pragma once

#include <QString>

#include "ui/ModalDialog.h"

inline constexpr int kAboutDialogId = 103;
inline constexpr int kAboutVersionLabel = 1033;
inline constexpr int kAboutTextBox = 1029;

// "Nerlo version 1.13".
QString AboutVersionText();
// The version line, the notices and the credits.
QString AboutText();

class AboutDialog : public ModalDialog {
 protected:
  void OnInit(QDialog* dialog) override;
};

// Shows dialog 103 modally over `owner`.
void ShowAboutDialog(QWidget* owner);
