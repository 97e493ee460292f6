#include "search/TreeWalk.h"

#include <memory>
#include <utility>

#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "store/DirectoryList.h"
#include "store/MemoNote.h"

namespace {

TreeWalkNoteHook& NoteHook() {
  static TreeWalkNoteHook hook;
  return hook;
}

class Walker {
 public:
  Walker(const TreeWalkRequest& request, TreeWalkOutcome& outcome, std::size_t rootLength)
      : request_(request),
        outcome_(outcome),
        rootLength_(rootLength),
        skipFirst_(request.skipFirst) {}

  // One folder level. On entry the working path is the folder's path ending
  // with "\"; `route` is the rest of the start path below it.
  WalkResult Walk(std::u16string& working, std::u16string_view route) {
    const std::size_t base = working.size();
    if (base + 3 >= kTreeWalkMaxPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    DirectoryList list;
    if (!list.Init(0, u"")) return Fail(GetLastError());
    working += u"*.*";
    const bool listed = list.Load(working);
    working.resize(base);
    if (!listed) return Fail(GetLastError());

    const int count = list.GetCount();
    const int step = request_.forward ? 1 : -1;
    int index = request_.forward ? 0 : count - 1;
    if (!route.empty()) {
      const std::size_t slash = route.find(u'\\');
      const std::u16string_view first = route.substr(0, slash);
      // The start node must still be there under exactly its name.
      int found = -1;
      for (int i = 0; i < count; ++i) {
        if (list.GetFileName(i) == first) {
          found = i;
          break;
        }
      }
      if (found < 0) {
        return Fail(slash == std::u16string_view::npos ? ERROR_FILE_NOT_FOUND
                                                       : ERROR_PATH_NOT_FOUND);
      }
      if (slash != std::u16string_view::npos) {
        working += first;
        working += u'\\';
        const WalkResult inner = Walk(working, route.substr(slash + 1));
        if (inner != WalkResult::kNotFound) return inner;
        index = found + step;
      } else {
        index = found;
      }
    }

    for (; index >= 0 && index < count; index += step) {
      if (request_.cancel && request_.cancel->load(std::memory_order_relaxed)) {
        return WalkResult::kCancelled;
      }
      working.resize(base);
      working += list.GetFileName(index);
      WalkResult result;
      if (list.IsFolder(index)) {
        working += u'\\';
        result = Walk(working, u"");
      } else {
        result = Visit(working);
      }
      if (result != WalkResult::kNotFound) return result;
    }
    return WalkResult::kNotFound;
  }

 private:
  WalkResult Visit(const std::u16string& fullPath) {
    if (skipFirst_) {
      skipFirst_ = false;
      return WalkResult::kNotFound;
    }
    if (fullPath.size() >= kTreeWalkMaxPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    std::unique_ptr<MemoNote> note;
    if (!MemoNoteFactory(u"", std::u16string_view(fullPath).substr(rootLength_ + 1), note)) {
      return Fail(GetLastError());
    }
    if (!note) return WalkResult::kNotFound;
    if (NoteHook()) NoteHook()(fullPath);
    ++outcome_.notesSearched;
    switch (request_.engine->SearchNote(*note)) {
      case kNoteMatched:
        return WalkResult::kFound;
      case kNoteNotMatched:
        return WalkResult::kNotFound;
      case kNoteCancelled:
        // Seen in the middle of the note: the walk ends at that note.
        return WalkResult::kCancelled;
      default:
        return Fail(GetLastError());
    }
  }

  WalkResult Fail(DWORD error) {
    outcome_.error = error == ERROR_SUCCESS ? ERROR_INVALID_DATA : error;
    return WalkResult::kError;
  }

  const TreeWalkRequest& request_;
  TreeWalkOutcome& outcome_;
  std::size_t rootLength_;
  bool skipFirst_;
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
    Walker walker(request, outcome, root.size());
    outcome.result =
        walker.Walk(working, std::u16string_view(request.startPath).substr(root.size() + 1));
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
