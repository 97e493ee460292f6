// Dialog 122: "Searching..." with Cancel while the search worker walks the
// note tree. The dialog starts the worker when it opens and ends when the
// worker has ended; Cancel asks the worker to stop before its next entry and
// shows "Wait a moment..." until it has.
#pragma once

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>

#include "search/TreeWalk.h"

class SearchEngine;
namespace Ui {
class Dialog122;
}

// One tree search: the job the worker thread runs. Lives on the stack of
// SearchTree. The worker reads the request fields and the cancel flag and
// writes `outcome`; the GUI thread reads `outcome` only after the worker has
// been joined.
struct TreeSearch {
  std::thread worker;
  // Set by the GUI thread, read by the worker before each entry.
  std::atomic<bool> cancel{false};
  // Set by the worker as its last act, after `outcome`.
  std::atomic<bool> finished{false};
  SearchEngine* engine = nullptr;  // borrowed
  bool forward = true;
  // The first note visited is passed over without being searched.
  bool skipFirst = false;
  // Full path on disk of the selected node (a folder's ends with "\").
  std::u16string startPath;
  // The root folder (TopDir).
  std::u16string rootFolder;
  // The walk's result (not found until the worker says otherwise), the
  // working path and the path reached below the root.
  TreeWalkOutcome outcome;
};

class SearchProgressDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 122;
  static constexpr int kTextId = 1036;

  SearchProgressDialog(TreeSearch& search, QWidget* parent);
  ~SearchProgressDialog() override;

  // Runs the dialog modally with the modal flag raised; the worker is
  // started once the dialog's loop runs and joined before this returns.
  // IDOK when the worker ended by itself, IDCANCEL after Cancel.
  int Run();
  bool CancelRequested() const { return cancelPressed_; }

 public slots:
  // Cancel, Escape and the close button.
  void reject() override;
  void accept() override {}

 private:
  void StartWorker();
  void PollWorker();
  void OnWorkerDone();

  Ui::Dialog122* ui_;
  TreeSearch& search_;
  bool cancelPressed_ = false;
  bool workerDone_ = false;
  QTimer poll_;
};

// Runs a tree search behind dialog 122 over `owner`; the outcome is in
// `search.outcome` afterwards. The password time-out is deferred while it
// runs.
int RunTreeSearch(QWidget* owner, TreeSearch& search);
