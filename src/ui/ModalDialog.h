// The base of the program's modal dialogs and the binding of dialog texts to
// the message table. Dialogs are Qt Designer templates (resources/dialogNNN.ui)
// whose controls are named "c" + control id; a template is registered under
// its id and built onto a QDialog when the dialog opens.
#pragma once

#include <QDialog>
#include <functional>
#include <span>

#include "ui/DialogTemplates.h"

class QWidget;

// Builds a template's controls onto the dialog (a uic setupUi call).
using DialogTemplate = std::function<void(QDialog* dialog)>;

// Registers the template of dialog `id` in the registry of
// ui/DialogTemplates.h; a later registration replaces an earlier one.
// Returns true, so it can initialise a static. A uic-generated form is
// registered with NERLO_FORM_TEMPLATE (ui/DialogTemplates.h).
bool RegisterDialogTemplate(int id, DialogTemplate setup);

// Notification codes handed to ModalDialog::OnCommand with a control's id,
// after the platform's: a button click, an edit's text change, a combo box's
// selection or text change, a list's selection change.
constexpr int kNotifyClicked = 0;          // BN_CLICKED
constexpr int kNotifyEditChange = 0x300;   // EN_CHANGE
constexpr int kNotifyComboSelChange = 1;   // CBN_SELCHANGE
constexpr int kNotifyComboEditChange = 5;  // CBN_EDITCHANGE
constexpr int kNotifyListSelChange = 1;    // LBN_SELCHANGE

// The control of a dialog with the given id ("c" + id), or nullptr.
QWidget* DialogItem(QWidget* dialog, int controlId);
template <class T>
T* DialogItemAs(QWidget* dialog, int controlId) {
  return qobject_cast<T*>(DialogItem(dialog, controlId));
}
// The id of a control named "c" + digits, or -1.
int DialogControlId(const QObject* control);
// Calls `command(controlId, notifyCode)` on each notification of a control
// with an id below `root` (see the kNotify codes); the connections last as
// long as `context`.
void ConnectDialogCommands(QWidget* root, QObject* context,
                           const std::function<void(int controlId, int notifyCode)>& command);
// Sets a control's text whatever kind it is (label, button, group box, line
// edit, text edit, combo box edit); false when there is no such control.
bool SetDialogItemText(QWidget* dialog, int controlId, std::u16string_view text);

// One control and the message number of its text.
struct DialogTextPair {
  int controlId;
  int messageNumber;
};

// When `captionNumber` is not -1 the dialog's title becomes that message;
// then each listed control's text becomes its message, in list order.
void SetDialogTexts(QWidget* dialog, int captionNumber, const DialogTextPair* pairs, int count);
void SetDialogTexts(QWidget* dialog, int captionNumber, std::span<const DialogTextPair> pairs);

class ModalDialog {
 public:
  virtual ~ModalDialog() = default;

  // Runs the dialog of the template given at construction (see DoModal). A
  // dialog that does more around it (the soft input panel, a result
  // narrowed to OK or Cancel) overrides it.
  virtual int Run(QWidget* owner) { return DoModal(templateId_, owner); }

  // Builds dialog `templateId` from its registered template, runs it modally
  // over `owner` with the modal flag raised and returns how it ended: the
  // result on OK, 2 on Cancel (also Escape and the close button), or what
  // EndDialog was given. -1 with ERROR_RESOURCE_NAME_NOT_FOUND, and nothing
  // shown, when no template has that id.
  int DoModal(int templateId, QWidget* owner);

  // The dialog while it is open, else nullptr.
  QDialog* Window() const { return dialog_; }
  int Result() const { return result_; }
  void SetResult(int result) { result_ = result; }
  // Ends the open dialog with `value`.
  void EndDialog(int value);

 protected:
  // For dialogs that name their template to DoModal and set their own texts.
  ModalDialog() = default;
  // The dialog of template `templateId`: when it opens, before OnInit, its
  // title and the listed controls' texts become their messages as
  // SetDialogTexts sets them (`captionNumber` -1: the template's title).
  // `texts` must outlive the dialog (a table of the dialog's own file).
  ModalDialog(int templateId, int captionNumber, std::span<const DialogTextPair> texts)
      : templateId_(templateId), captionNumber_(captionNumber), texts_(texts) {}

  // Called once when the dialog opens.
  virtual void OnInit(QDialog* dialog) { (void)dialog; }
  // OK (control 1) was pressed; true closes the dialog with the result, which
  // is 1 unless this changes it.
  virtual bool OnOK() { return true; }
  // Any other control's command (a button click, an edit change, ...: see the
  // kNotify codes); returns what the platform's dialog procedure would.
  virtual int OnCommand(QDialog* dialog, int controlId, int notifyCode) {
    (void)dialog, (void)controlId, (void)notifyCode;
    return 0;
  }

 private:
  friend class ModalDialogWindow;
  void ConnectControls();
  void OkPressed();

  int templateId_ = -1;
  int captionNumber_ = -1;
  std::span<const DialogTextPair> texts_;
  QDialog* dialog_ = nullptr;
  int result_ = 0;
};
