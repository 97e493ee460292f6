#include "search/TreeWalk.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/Strings.h"
#include "search/NoteSearchPool.h"
#include "search/SearchEngine.h"
#include "store/DirectoryList.h"
#include "store/MemoNote.h"

namespace {

TreeWalkNoteHook& NoteHook() {
  static TreeWalkNoteHook hook;
  return hook;
}

// One entry of the walk, in walk order, with the working path it leaves:
// the full path of a note, a folder's path ending with "\".
struct WalkStep {
  enum Kind { kFolder, kNote, kSkipped, kFailed } kind = kFolder;
  std::u16string path;
  DWORD error = ERROR_SUCCESS;  // kFailed
};

// The walk's order without the searching: lists one folder at a time and
// hands out its entries one by one, descending into a subfolder where the
// listing meets it; forward or backward, beginning at the start path's
// route. The listing of a folder is made when the walk enters it.
class WalkCursor {
 public:
  WalkCursor(const TreeWalkRequest& request, std::u16string top, std::u16string_view route)
      : forward_(request.forward), skipFirst_(request.skipFirst) {
    Enter(std::move(top), route);
  }

  // The next step; false at the end of the walk (also after a kFailed step).
  bool Next(WalkStep& step) {
    while (!levels_.empty() && !ended_) {
      Level& level = *levels_.back();
      if (!level.listed) {
        if (!List(level, step)) return true;  // a failed or route step
        continue;
      }
      if (level.index < 0 || level.index >= level.list.GetCount()) {
        levels_.pop_back();
        continue;
      }
      const int index = level.index;
      level.index += forward_ ? 1 : -1;
      step.error = ERROR_SUCCESS;
      step.path = level.folder;
      step.path += level.list.GetFileName(index);
      if (level.list.IsFolder(index)) {
        step.path += u'\\';
        step.kind = WalkStep::kFolder;
        Enter(step.path, u"");
      } else if (skipFirst_) {
        skipFirst_ = false;
        step.kind = WalkStep::kSkipped;
      } else if (step.path.size() >= kTreeWalkMaxPath) {
        Fail(step, step.path, ERROR_FILENAME_EXCED_RANGE);
      } else {
        step.kind = WalkStep::kNote;
      }
      return true;
    }
    return false;
  }

 private:
  struct Level {
    std::u16string folder;  // ends with "\"
    std::u16string route;   // the rest of the start path below it
    DirectoryList list;
    bool listed = false;
    int index = 0;
  };

  void Enter(std::u16string folder, std::u16string_view route) {
    auto level = std::make_unique<Level>();
    level->folder = std::move(folder);
    level->route.assign(route);
    levels_.push_back(std::move(level));
  }

  void Fail(WalkStep& step, const std::u16string& path, DWORD error) {
    step.kind = WalkStep::kFailed;
    step.path = path;
    step.error = error == ERROR_SUCCESS ? ERROR_INVALID_DATA : error;
    ended_ = true;
  }

  // Lists the folder of `level` and finds where the walk begins in it.
  // False when that gives a step of its own (a failure, or the folder of
  // the route entered next).
  bool List(Level& level, WalkStep& step) {
    level.listed = true;
    if (level.folder.size() + 3 >= kTreeWalkMaxPath) {
      Fail(step, level.folder, ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    if (!level.list.Init(0, u"") || !level.list.Load(level.folder + u"*.*")) {
      Fail(step, level.folder, GetLastError());
      return false;
    }
    const int count = level.list.GetCount();
    level.index = forward_ ? 0 : count - 1;
    if (level.route.empty()) return true;

    const std::u16string_view route = level.route;
    const std::size_t slash = route.find(u'\\');
    const std::u16string_view first = route.substr(0, slash);
    // The start node must still be there under exactly its name.
    int found = -1;
    for (int i = 0; i < count; ++i) {
      if (level.list.GetFileName(i) == first) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      Fail(step, level.folder,
           slash == std::u16string_view::npos ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      return false;
    }
    if (slash == std::u16string_view::npos) {
      level.index = found;
      return true;
    }
    // Into the route's folder; the walk goes on after it here.
    level.index = found + (forward_ ? 1 : -1);
    step.kind = WalkStep::kFolder;
    step.error = ERROR_SUCCESS;
    step.path = level.folder;
    step.path += first;
    step.path += u'\\';
    Enter(step.path, route.substr(slash + 1));
    return false;
  }

  bool forward_;
  bool skipFirst_;
  bool ended_ = false;
  std::vector<std::unique_ptr<Level>> levels_;
};

// Runs the walk: the cursor's steps in order, the notes searched by the
// pool (or here, one after another, for the single-threaded walk), each
// answer acted on in walk order.
class Walk {
 public:
  Walk(const TreeWalkRequest& request, TreeWalkOutcome& outcome, std::size_t rootLength)
      : request_(request), outcome_(outcome), rootLength_(rootLength) {}

  WalkResult Run(WalkCursor& cursor, std::u16string& working) {
    NoteSearchPool pool(*request_.engine,
                        request_.singleThreaded ? NoteSearchPool::kNoWorkers : request_.workers,
                        NoteHook());
    // Read-ahead: enough notes queued to keep every worker busy, few enough
    // that a match or Cancel early in the tree wastes little. Without
    // workers each note is made when its turn comes.
    const std::size_t window =
        pool.Workers() ? std::max<std::size_t>(256, 64 * std::size_t{pool.Workers()}) : 1;
    std::deque<WalkStep> steps;
    bool more = true;
    for (;;) {
      while (more && steps.size() < window && !Cancelled()) {
        WalkStep step;
        if (!cursor.Next(step)) {
          more = false;
          break;
        }
        std::unique_ptr<MemoNote> note;
        if (step.kind == WalkStep::kNote && !MakeNote(step, note)) more = false;
        pool.Push(std::move(note));
        steps.push_back(std::move(step));
      }
      if (steps.empty()) return Cancelled() ? WalkResult::kCancelled : WalkResult::kNotFound;

      // After Cancel the notes already searched are still taken in order
      // (as the single-threaded walk finished the note in hand); the walk
      // ends at the first note not begun.
      const WalkStep& step = steps.front();
      NoteSearchPool::Answer answer = pool.TakeFront();
      if (step.kind == WalkStep::kNote && !answer.searched) return WalkResult::kCancelled;
      WalkResult result = WalkResult::kNotFound;
      if (step.kind == WalkStep::kNote) {
        working = step.path;
        result = Count(answer.result, answer.error);
      } else if (Cancelled()) {
        // Past Cancel only notes already answered move the walk on; it is
        // not reported as having reached anything else.
        if (step.kind == WalkStep::kFailed) return WalkResult::kCancelled;
      } else {
        working = step.path;
        if (step.kind == WalkStep::kFailed) result = Fail(step.error);
      }
      steps.pop_front();
      if (result != WalkResult::kNotFound) return result;
    }
  }

 private:
  bool Cancelled() const {
    return request_.cancel && request_.cancel->load(std::memory_order_relaxed);
  }

  // The note object of a step. False (the step has failed) when it cannot
  // be made; a file that is not a note gets no object and is passed over.
  bool MakeNote(WalkStep& step, std::unique_ptr<MemoNote>& note) {
    if (!MemoNoteFactory(u"", std::u16string_view(step.path).substr(rootLength_ + 1), note)) {
      step.kind = WalkStep::kFailed;
      step.error = GetLastError();
      return false;
    }
    if (!note) step.kind = WalkStep::kSkipped;
    return true;
  }

  WalkResult Count(SearchNoteResult result, DWORD error) {
    ++outcome_.notesSearched;
    switch (result) {
      case kNoteMatched:
        return WalkResult::kFound;
      case kNoteNotMatched:
        return WalkResult::kNotFound;
      case kNoteCancelled:
        // Seen in the middle of the note: the walk ends at that note.
        return WalkResult::kCancelled;
      default:
        return Fail(error);
    }
  }

  WalkResult Fail(DWORD error) {
    outcome_.error = error == ERROR_SUCCESS ? ERROR_INVALID_DATA : error;
    return WalkResult::kError;
  }

  const TreeWalkRequest& request_;
  TreeWalkOutcome& outcome_;
  std::size_t rootLength_;
};

}  // namespace

void SetTreeWalkNoteHookForTesting(TreeWalkNoteHook hook) { NoteHook() = std::move(hook); }

TreeWalkOutcome WalkTree(const TreeWalkRequest& request) {
  TreeWalkOutcome outcome;
  std::u16string root = request.rootFolder;
  StripTrailingBackslashes(root);
  std::u16string working;
  // The start path lies under the root folder: root, "\", the route.
  const bool underRoot = request.engine != nullptr && request.startPath.size() > root.size() &&
                         request.startPath.compare(0, root.size(), root) == 0 &&
                         request.startPath[root.size()] == u'\\';
  if (!underRoot) {
    outcome.result = WalkResult::kError;
    outcome.error = request.engine ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER;
  } else {
    working = request.startPath.substr(0, root.size() + 1);
    // The flag is also read inside each note, so that one long note does not
    // hold a cancelled walk.
    request.engine->SetCancelFlag(request.cancel);
    request.engine->BeginNoteBatch();
    try {
      WalkCursor cursor(request, working,
                        std::u16string_view(request.startPath).substr(root.size() + 1));
      Walk walk(request, outcome, root.size());
      outcome.result = walk.Run(cursor, working);
    } catch (const std::bad_alloc&) {
      outcome.result = WalkResult::kError;
      outcome.error = ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  if (request.engine) {
    request.engine->EndNoteBatch();
    request.engine->SetCancelFlag(nullptr);
  }
  outcome.workingPath = working;
  if (working.size() > root.size() + 1) outcome.reachedPath = working.substr(root.size() + 1);
  if (outcome.result == WalkResult::kError) SetLastError(outcome.error);
  return outcome;
}
