// The walk of a tree search: from the selected node forward or backward over
// the note tree in folder-listing order (subfolders first, then notes, each
// group by name without regard to case), asking a SearchEngine about each
// note until one matches. The search worker thread, the command-line tool
// and the benchmarks all run this one function.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Win32.h"

class SearchEngine;

// The values the search dialog acts on.
enum class WalkResult : int {
  kFound = 0,
  kNotFound = 1,
  kError = 2,
  kCancelled = 3,
};

struct TreeWalkRequest {
  SearchEngine* engine = nullptr;  // borrowed
  bool forward = true;
  // The first note visited is passed over without being searched.
  bool skipFirst = false;
  // The root folder (TopDir), with or without a trailing "\".
  std::u16string rootFolder;
  // Full path of the selected node; a folder's ends with "\". The root
  // folder itself (with its "\") starts at the first or last entry.
  std::u16string startPath;
  // Read before each entry and, through the engine, while a note is
  // searched; may be null.
  const std::atomic<bool>* cancel = nullptr;
  // The notes are read and matched by this many worker threads (0: one per
  // core, at most kTreeWalkWorkersAtMost) while the answers are taken in
  // walk order. With singleThreaded every note is searched on the calling
  // thread, one after another.
  unsigned workers = 0;
  bool singleThreaded = false;
};

struct TreeWalkOutcome {
  WalkResult result = WalkResult::kNotFound;
  // The full path of the entry visited last: the matching note when found,
  // the note that could not be read on an error, the entry reached when
  // cancelled.
  std::u16string workingPath;
  // The same path relative to the root folder (without its "\"): the path
  // the tree selects afterwards.
  std::u16string reachedPath;
  // The system error code behind kError (also left as the last error):
  // kErrorPatternTooComplex when the search gave up on the note reached.
  DWORD error = ERROR_SUCCESS;
  // How many note files were searched (for the command-line tool and the
  // benchmarks).
  unsigned long notesSearched = 0;
};

// The default number of workers at most. The walking thread hands a note
// over in about a microsecond and a worker reads and matches a short one in
// five to ten: a handful keeps up with the walk, and more only contend in
// the kernel (every open and close of one process takes the lock of its
// file table) and take CPUs from the walking thread, which feeds them all.
// On 15 cores a Find across 20,000 and 100,000 notes ran 10-30% faster with
// 4 to 8 workers than with 15 (interleaved runs).
constexpr unsigned kTreeWalkWorkersAtMost = 6;

// Deeper paths than this many characters are not walked (kError with
// ERROR_FILENAME_EXCED_RANGE).
constexpr std::size_t kTreeWalkMaxPath = 520;

[[nodiscard]] TreeWalkOutcome WalkTree(const TreeWalkRequest& request);

// A test seam: called with a note's full path on the thread that is about
// to read it (a worker of the pool, or the calling thread for a note it
// searches itself), before it is searched. Tests use it to hold a walk at a known
// note while they look at the GUI, instead of hoping the walk is still
// running when they look. Set it only while no walk runs; null clears it.
using TreeWalkNoteHook = std::function<void(std::u16string_view fullPath)>;
void SetTreeWalkNoteHookForTesting(TreeWalkNoteHook hook);
