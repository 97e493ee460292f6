// A search across the note tree behind dialog 122 ("Searching..." with
// Cancel): the walk runs on a worker thread while the dialog is up; Cancel
// asks the walk to stop before its next entry and shows "Wait a moment..."
// until it has.
#pragma once

#include "search/TreeWalk.h"

class QWidget;

// Walks the tree as `request` says behind dialog 122 over `owner`, the
// dialog up from the start, and returns what the walk found (kCancelled
// after Cancel). The request's cancel flag is the dialog's. The password
// time-out is deferred while the walk runs.
[[nodiscard]] TreeWalkOutcome RunTreeSearch(QWidget* owner, TreeWalkRequest request);
