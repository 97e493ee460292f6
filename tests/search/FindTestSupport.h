// Helpers of the find tests: a scripted message-box handler that may be
// called from the search worker, and a script that answers the modal
// dialogs (121, 105, 122) as they come up, from the GUI thread.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MessageBox.h"

inline QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

template <class T>
T* Control(QWidget* dialog, int id) {
  return dialog ? dialog->findChild<T*>(QStringLiteral("c%1").arg(id)) : nullptr;
}

// The visible top-level widget of that object name, or nullptr.
inline QWidget* FindTopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

// Records every message box and answers IDOK. The worker thread may show
// one, so the list is guarded.
class ScriptedBoxes {
 public:
  struct Box {
    QString text, caption;
    unsigned type;
    bool onGuiThread;
  };

  void Install() {
    old_ = SetMessageBoxHandler(
        [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
          std::lock_guard<std::mutex> lock(mutex_);
          const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
          boxes_.push_back({Q(text), Q(caption), type, gui});
          return IDOK;
        });
  }
  void Uninstall() { SetMessageBoxHandler(old_); }
  std::vector<Box> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Box> taken;
    taken.swap(boxes_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<Box> boxes_;
  MessageBoxHandler old_;
};

// Answers modal dialogs in the order they are expected. Each step names
// the dialog's object name ("Dialog121", ...) and acts on it. Dialog 122
// is left alone unless a step names it; any other dialog that no step
// expects is recorded and rejected, so a wrong turn fails instead of
// hanging.
class ModalScript : public QObject {
 public:
  using Action = std::function<void(QDialog*)>;

  ModalScript() {
    timer_.setInterval(2);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
    timer_.start();
  }
  void Expect(const QString& name, Action action) { steps_.push_back({name, std::move(action)}); }
  // A step that comes before all those expected so far.
  void ExpectFirst(const QString& name, Action action) {
    steps_.push_front({name, std::move(action)});
  }
  bool Done() const { return steps_.empty(); }
  const QStringList& Handled() const { return handled_; }
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  struct Step {
    QString name;
    Action action;
  };

  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || busy_) return;
    const QString name = dialog->objectName();
    if (!steps_.empty() && steps_.front().name == name) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      handled_ << name;
      busy_ = true;
      step.action(dialog);
      busy_ = false;
      return;
    }
    if (name == QStringLiteral("Dialog122")) return;
    unexpected_ << name;
    dialog->reject();
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QStringList handled_;
  QStringList unexpected_;
  bool busy_ = false;
};

// Dialog 121: types the string, sets the options and presses OK.
struct FindAnswer {
  QString text;
  bool caseSensitive = false;
  bool includeEncrypted = false;
  bool fileName = false;
  bool up = false;
};

inline void AnswerFind(QDialog* d, const FindAnswer& a) {
  Control<QComboBox>(d, 1027)->setEditText(a.text);
  Control<QAbstractButton>(d, 1026)->setChecked(a.caseSensitive);
  if (a.includeEncrypted) Control<QAbstractButton>(d, 1028)->setChecked(true);
  if (a.fileName) Control<QAbstractButton>(d, 1030)->setChecked(true);
  if (a.up) Control<QAbstractButton>(d, 1034)->setChecked(true);
  QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
}

// Dialog 105: the password typed and OK, or Cancel.
inline void AnswerPassword(QDialog* d, const QString& password) {
  if (password.isEmpty()) {
    QTest::mouseClick(Control<QPushButton>(d, 2), Qt::LeftButton);
    return;
  }
  QTest::keyClicks(Control<QLineEdit>(d, 1001), password);
  QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
}
