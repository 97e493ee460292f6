#include "crypt/dialogs/PasswordDialog.h"

#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_dialog105.h"

namespace {

// Overwrites the characters where they are stored, then drops the string.
// A QString taken from a line edit shares the field's own buffer: writing
// through it reaches the field's storage, where fill() would first detach
// and overwrite a fresh copy only.
void WipeInPlace(QString& s) {
  if (!s.isEmpty() && s.data_ptr().isMutable())
    SecureZero(const_cast<QChar*>(s.constData()),
               static_cast<std::size_t>(s.size()) * sizeof(QChar));
  s.clear();
}

// Drops a string that may share the text a field keeps showing: only a copy
// of its own is overwritten.
void DropCopy(QString& s) {
  if (s.isDetached()) s.fill(QChar(0));
  s.clear();
}

// Empties a field and leaves nothing of what it held: the text is
// overwritten in the field's own storage, and setText (unlike clear(),
// which records the removed characters so that undo can bring them back)
// drops the field's undo history.
void EmptyField(QLineEdit* field) {
  QString text = field->text();
  WipeInPlace(text);
  field->setText(QString());
}

}  // namespace

PasswordDialog::PasswordDialog(bool confirm, QWidget* parent)
    : QDialog(parent), ui_(new Ui::Dialog105), confirm_(confirm) {
  ui_->setupUi(this);
  setWindowTitle(ToQ(Msg(kMsgPassword)));
  ui_->c1008->setText(ToQ(Msg(kMsgPasswordLabel)));
  ui_->c1009->setText(ToQ(Msg(kMsgConfirmPasswordLabel)));
  ui_->c1009->setEnabled(confirm);
  ShowRequest(false, {});
  ui_->c1->setText(ToQ(Msg(kMsgOk)));
  ui_->c2->setText(ToQ(Msg(kMsgCancel)));
  EmptyFields();
  ui_->c1006->setEnabled(confirm);
  ui_->c1006->setReadOnly(!confirm);
  connect(ui_->c1, &QPushButton::clicked, this, &PasswordDialog::OnOk);
  connect(ui_->c2, &QPushButton::clicked, this, &PasswordDialog::reject);
  ui_->c1001->setFocus();
}

PasswordDialog::~PasswordDialog() {
  EmptyFields();
  delete ui_;
}

SecureText PasswordDialog::TakePassword() { return std::move(password_); }

void PasswordDialog::ShowRequest(bool wasWrong, std::u16string_view subject) {
  QStringList lines;
  if (wasWrong) lines << ToQ(Msg(kMsgWrongPasswordAgain));
  // The path as the host writes it, relative to the root.
  QString shown = ToQ(subject);
  shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (shown.endsWith(QLatin1Char('/'))) shown.chop(1);
  if (!shown.isEmpty()) lines << ToQ(FormatW(Msg(kMsgPasswordFor), {FromQ(shown)}));
  ui_->c1010->setText(lines.join(QLatin1Char('\n')));
  ui_->c1010->setVisible(!lines.isEmpty());
  FitToRequest();
}

// The form's size was made for the two fields alone: with the line above
// them the dialog widens to show each of its lines in one piece (up to 480
// pixels), and grows as high as the wrapped lines need, so that no text is
// cut.
void PasswordDialog::FitToRequest() {
  QLayout* form = layout();
  if (!form) return;
  int width = this->width();
  if (ui_->c1010->isVisibleTo(this)) {
    const QMargins margins = form->contentsMargins();
    const int oneLine = ui_->c1010->fontMetrics()
                            .boundingRect(QRect(0, 0, 10000, 10000), 0, ui_->c1010->text())
                            .width() +
                        margins.left() + margins.right();
    width = std::clamp(oneLine, width, std::max(width, 480));
  }
  form->activate();
  const int height = form->hasHeightForWidth() ? form->totalHeightForWidth(width)
                                               : form->totalSizeHint().height();
  resize(width, std::max(height, this->height()));
}

void PasswordDialog::EmptyFields() {
  EmptyField(ui_->c1001);
  EmptyField(ui_->c1006);
}

void PasswordDialog::OnOk() {
  QString first = ui_->c1001->text();
  // An empty password: nothing happens, the user goes on typing.
  if (first.isEmpty()) return;
  if (confirm_) {
    QString second = ui_->c1006->text();
    bool same = second == first;
    DropCopy(second);
    if (!same) {
      // The fields stay as they are: their text is not overwritten.
      DropCopy(first);
      ModalMessageBox(this, Msg(kMsgPasswordsDiffer), u"Warning", MB_OK | MB_ICONWARNING);
      return;
    }
  }
  password_.assign(reinterpret_cast<const char16_t*>(first.utf16()),
                   static_cast<std::size_t>(first.size()));
  WipeInPlace(first);
  EmptyFields();
  accept();
}

void PasswordDialog::reject() {
  // Cancel, Escape and the close button all leave nothing typed behind.
  EmptyFields();
  QDialog::reject();
}

int RunPasswordDialog(QWidget* owner, bool confirm, SecureText& password, bool wasWrong,
                      std::u16string_view subject) {
  ModalScope modal;
  PasswordDialog dialog(confirm, owner);
  dialog.ShowRequest(wasWrong, subject);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  password = dialog.TakePassword();
  return password.empty() ? IDCANCEL : IDOK;
}

void InstallPasswordDialog(PasswordManager& manager, QWidget* owner) {
  QPointer<QWidget> guardedOwner(owner);
  PasswordManager* asking = &manager;
  // The user can give another password after a wrong one: a search across
  // the tree or a folder operation asks again at the note instead of
  // failing there.
  manager.SetAskAgainWhenWrong(true);
  manager.SetPrompt([guardedOwner, asking](bool confirm, SecureText& password) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return IDCANCEL;
    // Read on the asking thread: the subject belongs to it.
    const bool wasWrong = asking->WasRefused();
    const std::u16string subject(PasswordSubject::Current());
    if (QThread::currentThread() == app->thread())
      return RunPasswordDialog(guardedOwner.data(), confirm, password, wasWrong, subject);
    // No widget may be touched off the GUI thread: the dialog runs there and
    // this thread waits for its answer.
    int answer = IDCANCEL;
    QMetaObject::invokeMethod(
        app,
        [&] {
          answer = RunPasswordDialog(guardedOwner.data(), confirm, password, wasWrong, subject);
        },
        Qt::BlockingQueuedConnection);
    return answer;
  });
}
