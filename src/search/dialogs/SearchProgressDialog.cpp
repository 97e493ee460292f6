#include "search/dialogs/SearchProgressDialog.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <system_error>

#include "crypt/PasswordManager.h"
#include "search/SearchEngine.h"
#include "settings/MessageTable.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui_dialog122.h"

namespace {

// How often the dialog looks whether the worker has ended.
constexpr int kPollMs = 10;

// Keeps the password manager's idle time-out from acting while a tree
// search runs. The worker reads encrypted notes with the held password and
// may ask for it; a time-out firing from the GUI thread's timer meanwhile
// (the progress dialog keeps dispatching it) would forget the password in
// the middle of the walk and ask again at the next encrypted note. The
// time-out is deferred instead, and an overdue one acts at the first check
// after the search has ended.
class TimeoutDeferral {
 public:
  explicit TimeoutDeferral(PasswordManager* manager) : manager_(manager) {
    if (manager_) manager_->DeferTimeout();
  }
  ~TimeoutDeferral() {
    if (manager_) manager_->EndDeferTimeout();
  }
  TimeoutDeferral(const TimeoutDeferral&) = delete;
  TimeoutDeferral& operator=(const TimeoutDeferral&) = delete;

 private:
  PasswordManager* manager_;
};

}  // namespace

SearchProgressDialog::SearchProgressDialog(TreeSearch& search, QWidget* parent)
    : QDialog(parent), ui_(new Ui::Dialog122), search_(search) {
  ui_->setupUi(this);
  // The caption stays the template's; the button text is the message table's.
  SetDialogItemText(this, IDCANCEL, Msg(kMsgCancel));
  connect(ui_->c2, &QPushButton::clicked, this, &SearchProgressDialog::reject);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &SearchProgressDialog::PollWorker);
}

SearchProgressDialog::~SearchProgressDialog() {
  // Run never returns with a worker left; this only guards a dialog that
  // was made and never run.
  if (search_.worker.joinable()) {
    search_.cancel.store(true);
    search_.worker.join();
  }
  delete ui_;
}

int SearchProgressDialog::Run() {
  ModalScope modal;
  cancelPressed_ = false;
  workerDone_ = false;
  search_.cancel.store(false);
  search_.finished.store(false);
  search_.outcome = TreeWalkOutcome{};
  // The worker starts once the dialog's own loop runs, so that its end is
  // seen by a dialog that is up.
  QTimer::singleShot(0, this, &SearchProgressDialog::StartWorker);
  int ended = exec();
  if (!workerDone_) {
    // The dialog was ended from outside (its owner went away): stop the
    // worker and keep serving its requests until it has finished (the
    // poll timer still runs and wakes this loop).
    search_.cancel.store(true);
    while (!workerDone_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ended = IDCANCEL;
  }
  return ended == IDOK ? IDOK : IDCANCEL;
}

void SearchProgressDialog::StartWorker() {
  TreeSearch* job = &search_;
  try {
    search_.worker = std::thread([job] {
      TreeWalkRequest request;
      request.engine = job->engine;
      request.forward = job->forward;
      request.skipFirst = job->skipFirst;
      request.rootFolder = job->rootFolder;
      request.startPath = job->startPath;
      request.cancel = &job->cancel;
      job->outcome = WalkTree(request);
      job->finished.store(true, std::memory_order_release);
    });
    // The worker never calls into Qt: the dialog looks at its flag from
    // the GUI thread. Every hand-over between the threads is then a plain
    // atomic or the join, which is also what a ThreadSanitizer build sees.
    poll_.start();
  } catch (const std::system_error&) {
    search_.outcome.result = WalkResult::kError;
    search_.outcome.error = ERROR_NOT_ENOUGH_MEMORY;
    OnWorkerDone();
  }
}

void SearchProgressDialog::PollWorker() {
  if (search_.finished.load(std::memory_order_acquire)) OnWorkerDone();
}

void SearchProgressDialog::OnWorkerDone() {
  poll_.stop();
  if (search_.worker.joinable()) search_.worker.join();
  workerDone_ = true;
  done(cancelPressed_ ? IDCANCEL : IDOK);
}

void SearchProgressDialog::reject() {
  if (cancelPressed_ || workerDone_) return;
  cancelPressed_ = true;
  SetDialogItemText(this, kTextId, Msg(kMsgWaitAMoment));
  ui_->c2->setEnabled(false);
  search_.cancel.store(true);
  // The wait for the worker goes on in the dialog's loop rather than in a
  // join here: the worker may be waiting for this thread (a password prompt
  // or a message box carried over to it) and would never finish otherwise.
  // The note being read is finished; the walk stops before the next entry.
}

int RunTreeSearch(QWidget* owner, TreeSearch& search) {
  TimeoutDeferral deferral(search.engine ? search.engine->GetPasswordManager() : nullptr);
  SearchProgressDialog dialog(search, owner);
  return dialog.Run();
}
