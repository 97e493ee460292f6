/*
 * Runs modal dialogs built from registered templates and reaches their controls through object
 * names made of "c" and the id. DoModal builds the form on a window that lives on its stack,
 * connects the controls, sets the texts, calls OnInit and then blocks in exec. While it runs,
 * control signals arrive as id and code pairs in OnCommand, except that OK goes to OnOK and Cancel
 * closes directly. `dialog_` is set only during the run, while `result_` keeps its value
 * afterwards.
 */
#include "ui/ModalDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

#include "settings/MessageTable.h"
#include "ui/DialogTemplates.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"

// The dialog window: OK goes through the object's OnOK, Cancel (also Escape
// and the close button) ends with 2 at once.
class ModalDialogWindow : public QDialog {
 public:
  ModalDialogWindow(ModalDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  // QDialog::accept is not called, so the window stays open until OkPressed decides to end it.
  void accept() override { owner_->OkPressed(); }
  // Neither OnOK nor OnCommand is asked, and `result_` is left as it was.
  void reject() override { done(IDCANCEL); }

 private:
  ModalDialog* owner_;
};

// Wraps the setup to fit the registry's QWidget signature; the wrapper answers false for a window
// that is not a QDialog.
bool RegisterDialogTemplate(int id, DialogTemplate setup) {
  return RegisterFormTemplate(id, [setup = std::move(setup)](QWidget* window) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) return false;
    setup(dialog);
    return true;
  });
}

// The search covers nested children too, so a control inside a group box is found.
QWidget* DialogItem(QWidget* dialog, int controlId) {
  if (!dialog) return nullptr;
  return dialog->findChild<QWidget*>(QStringLiteral("c%1").arg(controlId));
}

int DialogControlId(const QObject* control) {
  // The pattern covers the whole name: "c12" gives 12, while "c12a" and "combo" give -1.
  static const QRegularExpression pattern(QStringLiteral("^c(\\d+)$"));
  const QRegularExpressionMatch m = pattern.match(control->objectName());
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Only controls that exist at this call are connected; later ones stay silent. Each connection
// holds its own copy of `command`. The text and selection signals also fire on changes made by
// code, so setting an edit's text notifies as typing does.
void ConnectDialogCommands(QWidget* root, QObject* context,
                           const std::function<void(int controlId, int notifyCode)>& command) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    const int id = DialogControlId(child);
    if (id < 0) continue;
    auto notify = [command, id](int code) { command(id, code); };
    if (auto* button = qobject_cast<QAbstractButton*>(child)) {
      QObject::connect(button, &QAbstractButton::clicked, context,
                       [notify] { notify(kNotifyClicked); });
    } else if (auto* line = qobject_cast<QLineEdit*>(child)) {
      QObject::connect(line, &QLineEdit::textChanged, context,
                       [notify] { notify(kNotifyEditChange); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(child)) {
      QObject::connect(plain, &QPlainTextEdit::textChanged, context,
                       [notify] { notify(kNotifyEditChange); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(child)) {
      QObject::connect(rich, &QTextEdit::textChanged, context,
                       [notify] { notify(kNotifyEditChange); });
    } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
      QObject::connect(combo, &QComboBox::currentIndexChanged, context,
                       [notify] { notify(kNotifyComboSelChange); });
      // Choosing an entry in an editable combo box can send both this code and the selection code.
      QObject::connect(combo, &QComboBox::editTextChanged, context,
                       [notify] { notify(kNotifyComboEditChange); });
    } else if (auto* list = qobject_cast<QListWidget*>(child)) {
      QObject::connect(list, &QListWidget::itemSelectionChanged, context,
                       [notify] { notify(kNotifyListSelChange); });
    }
  }
}

// The first matching kind decides how the text is set. Any other control, including a combo box
// that is not editable, just gets a window title, and the result is still true.
bool SetDialogItemText(QWidget* dialog, int controlId, std::u16string_view text) {
  QWidget* item = DialogItem(dialog, controlId);
  if (!item) return false;
  const QString value = ToQ(text);
  if (auto* label = qobject_cast<QLabel*>(item))
    label->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(item))
    button->setText(value);
  else if (auto* group = qobject_cast<QGroupBox*>(item))
    group->setTitle(value);
  else if (auto* line = qobject_cast<QLineEdit*>(item))
    line->setText(value);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
    plain->setPlainText(value);
  else if (auto* rich = qobject_cast<QTextEdit*>(item))
    rich->setPlainText(value);
  else if (auto* combo = qobject_cast<QComboBox*>(item); combo && combo->isEditable())
    combo->setEditText(value);
  else
    item->setWindowTitle(value);
  return true;
}

void SetDialogTexts(QWidget* dialog, int captionNumber, const DialogTextPair* pairs, int count) {
  if (!dialog) return;
  if (captionNumber != -1) dialog->setWindowTitle(ToQ(Msg(captionNumber)));
  // The result is ignored, so a pair whose control is not in the form is passed over.
  for (int i = 0; i < count; ++i)
    SetDialogItemText(dialog, pairs[i].controlId, Msg(pairs[i].messageNumber));
}

// An empty span gives a count of 0. With caption -1, as after the default constructor, the call
// changes nothing.
void SetDialogTexts(QWidget* dialog, int captionNumber, std::span<const DialogTextPair> pairs) {
  SetDialogTexts(dialog, captionNumber, pairs.data(), static_cast<int>(pairs.size()));
}

// Makes exec return `value` without touching `result_`. The caller's code runs on after this, and
// Window() stays set until DoModal unwinds.
void ModalDialog::EndDialog(int value) {
  if (dialog_) dialog_->done(value);
}

void ModalDialog::OkPressed() {
  // Set before OnOK so that the override has the last word: if it calls SetResult(5) and returns
  // true, DoModal returns 5. If it returns false, the dialog stays open.
  result_ = IDOK;
  if (OnOK() && dialog_) dialog_->done(result_);
}

void ModalDialog::ConnectControls() {
  QDialog* dialog = dialog_;
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
    // The form's own accept/reject wiring is replaced by ours.
    QObject::disconnect(box, nullptr, dialog, nullptr);
    // Had the form connected the box itself, leaving that in place would add a second accept, and
    // so a second OnOK, to one press.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  }
  // OK and Cancel close the dialog through its own accept and reject; every
  // other command goes to OnCommand. Only buttons send kNotifyClicked.
  ConnectDialogCommands(dialog, dialog, [this, dialog](int id, int code) {
    // The code is tested along with the id, so a text change in an edit numbered 1 does not close
    // the dialog. OnCommand's return value is not used.
    if (code == kNotifyClicked && id == IDOK)
      dialog->accept();
    else if (code == kNotifyClicked && id == IDCANCEL)
      dialog->reject();
    else
      OnCommand(dialog, id, code);
  });
}

int ModalDialog::DoModal(int templateId, QWidget* owner) {
  ModalScope modal;
  ModalDialogWindow window(this, owner);
  // Fails before any member is changed, so a failed call leaves an already open dialog of this
  // object as it was.
  if (!BuildFormTemplate(templateId, &window)) return -1;
  if (window.objectName().isEmpty())
    window.setObjectName(QStringLiteral("dialog%1").arg(templateId));
  // Kept so that a DoModal started from this object's own handlers gives Window() back to the
  // outer dialog when it ends.
  QDialog* outer = dialog_;
  dialog_ = &window;
  result_ = 0;
  // Connected before the texts are set and OnInit runs, so changes made by either already reach
  // OnCommand. An override must cope with calls that come before OnInit has finished.
  ConnectControls();
  SetDialogTexts(&window, captionNumber_, texts_);
  OnInit(&window);
  // Returns the value passed to done(): `result_` after OK, IDCANCEL after Cancel, or the one
  // given to EndDialog.
  const int ended = window.exec();
  dialog_ = outer;
  return ended;
}
