#include "search/dialogs/TreeSearch.h"

#include "crypt/PasswordManager.h"
#include "search/SearchEngine.h"
#include "ui/WorkProgressDialog.h"

TreeWalkOutcome RunTreeSearch(QWidget* owner, TreeWalkRequest request) {
  // The worker reads encrypted notes with the held password and may ask for
  // it; a time-out firing from the GUI thread's timer meanwhile (the
  // progress dialog keeps dispatching it) would forget the password in the
  // middle of the walk and ask again at the next encrypted note.
  PasswordTimeoutDeferral deferral(request.engine ? request.engine->GetPasswordManager() : nullptr);
  // Written by the worker, read here only after it has been joined.
  TreeWalkOutcome outcome;
  WorkProgressDialog progress(owner, 0);
  (void)progress.Run([&request, &outcome](const std::atomic<bool>& cancel) {
    // The note being read is finished; the walk stops before the next entry.
    request.cancel = &cancel;
    outcome = WalkTree(request);
  });
  return outcome;
}
