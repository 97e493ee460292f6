#include "ui/WorkProgressDialog.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSocketNotifier>
#include <cstdint>
#include <system_error>

#include "settings/MessageTable.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui_dialog122.h"

namespace {

// How often the GUI thread looks whether the worker has ended when it has
// no event counter to be woken by (a look every 10 ms cost a short search
// 5 ms on average, as much as the walk of a small tree). The worker never
// calls into Qt: every hand-over is an atomic flag, the counter or the join.
constexpr int kPollMs = 10;

}  // namespace

WorkProgressDialog::WorkProgressDialog(QWidget* parent, int showAfterMs)
    : QDialog(parent), ui_(new Ui::Dialog122), showAfterMs_(showAfterMs) {
  ui_->setupUi(this);
  // The caption stays the template's; the button text is the message table's.
  SetDialogItemText(this, IDCANCEL, Msg(kMsgCancel));
  connect(ui_->c2, &QPushButton::clicked, this, &WorkProgressDialog::reject);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &WorkProgressDialog::Poll);
  doneEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (doneEvent_ >= 0) {
    doneNotifier_ = new QSocketNotifier(doneEvent_, QSocketNotifier::Read, this);
    connect(doneNotifier_, &QSocketNotifier::activated, this, &WorkProgressDialog::OnDoneEvent);
  }
}

WorkProgressDialog::~WorkProgressDialog() {
  if (worker_.joinable()) {
    cancel_.store(true);
    worker_.join();
  }
  delete doneNotifier_;
  if (doneEvent_ >= 0) ::close(doneEvent_);
  delete ui_;
}

void WorkProgressDialog::OnDoneEvent() {
  // Emptied so that it does not report again; the flag decides.
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = read(doneEvent_, &count, sizeof count);
  if (!finished_.load(std::memory_order_acquire)) return;
  if (moment_) {
    moment_->quit();
  } else if (isVisible()) {
    Poll();
  }
}

bool WorkProgressDialog::Run(const Work& work) {
  ModalScope modal;
  cancel_.store(false);
  finished_.store(false);
  cancelPressed_ = false;
  bool stopped = false;
  try {
    worker_ = std::thread([this, &work] {
      work(cancel_);
      finished_.store(true, std::memory_order_release);
      if (doneEvent_ >= 0) {
        // One write to a fresh counter cannot block or overflow.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(doneEvent_, &one, sizeof one);
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the work runs here, as it did before there was
    // a worker, and cannot be cancelled.
    work(cancel_);
    return true;
  }

  // The first moment: requests of the worker are served, the user's input
  // is held back (nothing may change the tree the work runs for), and a
  // quick run ends here without a dialog.
  if (showAfterMs_ > 0) {
    QEventLoop moment;
    QTimer::singleShot(showAfterMs_, &moment, &QEventLoop::quit);
    QTimer check;
    check.setInterval(kPollMs);
    connect(&check, &QTimer::timeout, &moment, [this, &moment] {
      if (finished_.load(std::memory_order_acquire)) moment.quit();
    });
    if (!doneNotifier_) check.start();
    moment_ = &moment;
    moment.exec(QEventLoop::ExcludeUserInputEvents);
    moment_ = nullptr;
  }
  if (!finished_.load(std::memory_order_acquire)) {
    // An end that comes before the dialog's loop runs leaves the counter
    // set, and the loop sees it as soon as it runs.
    if (!doneNotifier_) poll_.start();
    exec();
    poll_.stop();
    // Ended from outside (its owner went away): stop the work and keep
    // serving its requests until it has ended. The work was stopped, as by
    // Cancel, and is not reported as ended by itself.
    if (!finished_.load(std::memory_order_acquire)) {
      cancel_.store(true);
      stopped = true;
    }
    while (!finished_.load(std::memory_order_acquire)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    }
  }
  worker_.join();
  return !cancelPressed_ && !stopped;
}

void WorkProgressDialog::Poll() {
  if (finished_.load(std::memory_order_acquire)) done(cancelPressed_ ? IDCANCEL : IDOK);
}

void WorkProgressDialog::reject() {
  if (cancelPressed_ || finished_.load()) return;
  cancelPressed_ = true;
  SetDialogItemText(this, kTextId, Msg(kMsgWaitAMoment));
  ui_->c2->setEnabled(false);
  // The wait goes on in the dialog's loop, not in a join here: the worker
  // may be waiting for this thread (a password prompt) and would never end.
  cancel_.store(true);
}
