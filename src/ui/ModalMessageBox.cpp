#include "ui/ModalMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <utility>

#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "ui/QtStrings.h"

namespace {

// Touched on the GUI thread only; atomic so that a worker's read is defined.
std::atomic<bool> modalFlag{false};
QPointer<QWidget> defaultOwner;
// The owner ModalMessageBox hands to the handler for the one box it shows.
QPointer<QWidget> nextOwner;
bool nextOwnerSet = false;
// The button texts of the choice box being shown (GUI thread only).
std::span<const std::u16string_view> nextChoices;

// The icon of a box of `type` (its MB_ICON bits); none for other bits.
QMessageBox::Icon BoxIcon(unsigned type) {
  static constexpr struct {
    unsigned iconBits;
    QMessageBox::Icon icon;
  } kIcons[] = {
      {MB_ICONERROR, QMessageBox::Critical},
      {MB_ICONQUESTION, QMessageBox::Question},
      {MB_ICONWARNING, QMessageBox::Warning},
      {MB_ICONINFORMATION, QMessageBox::Information},
  };
  for (const auto& entry : kIcons) {
    if ((type & 0xF0u) == entry.iconBits) return entry.icon;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

bool IsModalFlagSet() { return modalFlag.load(); }

bool SetModalFlag(bool on) { return modalFlag.exchange(on); }

int ShowQtMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                     unsigned type) {
  ModalScope modal;
  QMessageBox box(owner);
  box.setText(ToQ(text));
  box.setWindowTitle(ToQ(caption));
  box.setIcon(BoxIcon(type));
  if ((type & 0x0Fu) == MB_CHOICES) {
    const std::span<const std::u16string_view> choices = std::exchange(nextChoices, {});
    QList<QAbstractButton*> named;
    for (std::u16string_view choice : choices)
      named << box.addButton(ToQ(choice), QMessageBox::AcceptRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(ToQ(Msg(kMsgCancel)));
    box.setEscapeButton(cancel);
    const qsizetype defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < named.size())
      box.setDefaultButton(qobject_cast<QPushButton*>(named[defaultIndex]));
    box.exec();
    const qsizetype index = named.indexOf(box.clickedButton());
    return index >= 0 ? IDCHOICE1 + static_cast<int>(index) : IDCANCEL;
  }
  QList<QMessageBox::StandardButton> buttons;
  switch (type & 0x0Fu) {
    case MB_OKCANCEL:
      buttons = {QMessageBox::Ok, QMessageBox::Cancel};
      break;
    case MB_YESNOCANCEL:
      buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
      break;
    case MB_YESNO:
      buttons = {QMessageBox::Yes, QMessageBox::No};
      break;
    default:
      buttons = {QMessageBox::Ok};
      break;
  }
  QMessageBox::StandardButtons all;
  for (auto b : buttons) all |= b;
  box.setStandardButtons(all);
  qsizetype defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex]);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      // Closed without a button (Escape on a box without Cancel): the
      // platform answers Cancel, or No for Yes/No, or OK for OK alone.
      if (all & QMessageBox::Cancel) return IDCANCEL;
      if (all & QMessageBox::No) return IDNO;
      return IDOK;
  }
}

void SetMessageBoxOwner(QWidget* owner) { defaultOwner = owner; }

void InstallQtMessageBoxHandler() {
  SetMessageBoxHandler(
      [](std::u16string_view text, std::u16string_view caption, unsigned type) -> int {
        QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) return IDOK;
        if (QThread::currentThread() == app->thread()) {
          QWidget* owner = nextOwnerSet ? nextOwner.data() : defaultOwner.data();
          nextOwnerSet = false;
          return ShowQtMessageBox(owner, text, caption, type);
        }
        // A worker thread never touches a widget: the box is shown on the GUI
        // thread and the worker waits for the answer.
        std::u16string textCopy(text), captionCopy(caption);
        int answer = IDCANCEL;
        QMetaObject::invokeMethod(
            app, [&] { return ShowQtMessageBox(defaultOwner.data(), textCopy, captionCopy, type); },
            Qt::BlockingQueuedConnection, &answer);
        return answer;
      });
}

int ModalChoiceBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                   unsigned type, std::span<const std::u16string_view> choices) {
  const bool guiThread = QCoreApplication::instance() &&
                         QThread::currentThread() == QCoreApplication::instance()->thread();
  if (!guiThread || choices.empty() || choices.size() > 3) return -1;
  nextChoices = choices;
  const int answer = ModalMessageBox(owner, text, caption, (type & ~0x0Fu) | MB_CHOICES);
  nextChoices = {};
  const int index = answer - IDCHOICE1;
  return index >= 0 && index < static_cast<int>(choices.size()) ? index : -1;
}

int ModalMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption,
                    unsigned type) {
  // Whatever runs while the box is up (timers, other windows) must not
  // change the error the caller is about to report or pass on.
  const DWORD lastError = GetLastError();
  ModalScope modal;
  const bool guiThread = QCoreApplication::instance() &&
                         QThread::currentThread() == QCoreApplication::instance()->thread();
  if (guiThread) {
    nextOwner = owner;
    nextOwnerSet = true;
  }
  int answer = ShowMessageBox(text, caption, type);
  if (guiThread) nextOwnerSet = false;
  SetLastError(lastError);
  return answer;
}
