#include "ui/WorkProgressDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <system_error>

#include "settings/MessageTable.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui_dialog122.h"

namespace {

// How often the GUI thread looks whether the worker has ended. The worker
// never calls into Qt: every hand-over is an atomic flag or the join.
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
}

WorkProgressDialog::~WorkProgressDialog() {
  if (worker_.joinable()) {
    cancel_.store(true);
    worker_.join();
  }
  delete ui_;
}

bool WorkProgressDialog::Run(const Work& work) {
  ModalScope modal;
  cancel_.store(false);
  finished_.store(false);
  cancelPressed_ = false;
  try {
    worker_ = std::thread([this, &work] {
      work(cancel_);
      finished_.store(true, std::memory_order_release);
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
    check.start();
    moment.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!finished_.load(std::memory_order_acquire)) {
    poll_.start();
    exec();
    poll_.stop();
    // Ended from outside (its owner went away): stop the work and keep
    // serving its requests until it has ended.
    if (!finished_.load(std::memory_order_acquire)) cancel_.store(true);
    while (!finished_.load(std::memory_order_acquire)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    }
  }
  worker_.join();
  return !cancelPressed_;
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
