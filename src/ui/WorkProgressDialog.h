// Dialog 122 ("Searching..." with Cancel) over a piece of work that runs on
// a worker thread, shown only when the work lasts longer than a moment (or
// at once, when asked): a quick run never flashes a dialog, a long one never
// freezes the window. Cancel sets the flag the work reads and shows "Wait a
// moment..." until the work has stopped. The work must not touch widgets; what it asks of the
// GUI thread (a password prompt, a message box) is carried over as usual
// and served while it waits.
#pragma once

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

class QEventLoop;
class QSocketNotifier;
namespace Ui {
class Dialog122;
}

class WorkProgressDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 122;
  static constexpr int kTextId = 1036;
  // How long the work runs before the dialog shows, unless told otherwise.
  static constexpr int kMomentMs = 400;

  using Work = std::function<void(const std::atomic<bool>& cancel)>;

  // `showAfterMs` 0: the dialog is up from the start (a search across the
  // tree, which the user asked for and waits on, shows it at once).
  explicit WorkProgressDialog(QWidget* parent, int showAfterMs = kMomentMs);
  ~WorkProgressDialog() override;

  // Runs `work` on a worker thread and returns once it has ended (the
  // worker is joined). User input waits meanwhile until the dialog shows.
  // True when the work ended by itself, false after Cancel or when the
  // dialog was closed from outside before the work ended. Without a
  // thread to be had the work runs here, uncancellable.
  bool Run(const Work& work);

 public slots:
  // Cancel, Escape and the close button.
  void reject() override;
  void accept() override {}

 private:
  void Poll();
  // The worker has written the event counter: the end is acted on at once.
  void OnDoneEvent();

  Ui::Dialog122* ui_;
  int showAfterMs_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  bool cancelPressed_ = false;
  // The worker's last act is a write to this event counter, which wakes the
  // GUI thread at once; -1 when none could be had, and then the GUI thread
  // looks at the flag every few milliseconds instead.
  int doneEvent_ = -1;
  QSocketNotifier* doneNotifier_ = nullptr;
  QEventLoop* moment_ = nullptr;  // the first moment's loop while it runs
  QTimer poll_;
};
