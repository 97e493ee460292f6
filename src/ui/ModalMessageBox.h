// The process-wide modal flag and the message box every window of the
// program uses. The flag is set while a modal message box or dialog is up;
// hardware-button hot keys are ignored meanwhile.
#pragma once

#include <span>
#include <string_view>

#include "foundation/MessageBox.h"
#include "foundation/NonCopyable.h"

class QWidget;

bool IsModalFlagSet();
// Sets the flag; returns the old value.
bool SetModalFlag(bool on);

// Raises the modal flag for its lifetime and restores the old value, so that
// nested boxes keep it set.
class ModalScope : NonCopyable {
 public:
  ModalScope() : old_(SetModalFlag(true)) {}
  ~ModalScope() { SetModalFlag(old_); }

 private:
  bool old_;
};

// The one way GUI code shows a message box. Shows a box (MB_* buttons and
// icon from foundation/MessageBox.h) owned by `owner` (may be null) with the
// modal flag raised; returns IDOK, IDCANCEL, IDYES or IDNO. Goes through the
// installed message-box handler, so tests answer it from a script; from a
// thread other than the GUI thread the box is shown on the GUI thread and
// waited for. The last error is the same after the box as before it, so a
// caller can still report it.
int ModalMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                    unsigned type);

// A question answered by one of a few named choices (one to three texts,
// shown as buttons in that order) or by Cancel (message 191, also Escape
// and closing the box). `type` gives the icon and, with MB_DEFBUTTON2 or
// MB_DEFBUTTON3, which choice is the default. Returns the index of the
// choice pressed, or -1 for Cancel. The handler sees a box of type
// MB_CHOICES (plus icon and default) and answers IDCHOICE1 + index or
// IDCANCEL, so tests answer it from their script. GUI thread only (-1
// elsewhere).
int ModalChoiceBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                   unsigned type, std::span<const std::u16string_view> choices);

// The handler the program installs with SetMessageBoxHandler: a QMessageBox on
// the GUI thread (blocking-queued from any other thread), with the modal flag
// raised. `ownerForBoxes` is the default owner (the main window once it exists).
void InstallQtMessageBoxHandler();
void SetMessageBoxOwner(QWidget* owner);
// Shows the QMessageBox itself (GUI thread); used by the handler.
int ShowQtMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                     unsigned type);
