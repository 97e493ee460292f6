#include "search/TreeWalk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

// Lists folders ahead of the walk, on threads of its own, in the order the
// walk enters them: the walking thread feeds every note to the search pool
// in walk order, and a folder it had to read itself held all of them up
// (reading and sorting the folders was half of its time). A listing made
// ahead is the one the walk uses when it gets there; a folder not begun yet
// when the walk gets there is listed by the walk itself, so the walk never
// waits for a folder nobody is reading. A few listings at most wait to be
// taken, so a walk that ends early (a match, Cancel) has read little more
// than it needed.
class FolderPrefetch {
 public:
  // `threads` 0: everything is listed by the walk itself.
  FolderPrefetch(bool forward, unsigned threads, const std::atomic<bool>* cancel)
      : forward_(forward), threads_(threads), cancel_(cancel) {}
  ~FolderPrefetch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : listers_) t.join();
  }
  FolderPrefetch(const FolderPrefetch&) = delete;
  FolderPrefetch& operator=(const FolderPrefetch&) = delete;

  // The walk will enter these folders of `list` (full path `folder`), from
  // entry `from` on in the walk's direction, after the folders expected
  // before. Those already listed by a lister are not named again here.
  void Expect(const std::u16string& folder, const DirectoryList& list, int from) {
    if (threads_ == 0) return;
    std::vector<std::u16string> folders;
    Subfolders(folder, list, from, folders);
    if (folders.empty()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      PushLocked(folders);
      StartListersLocked();
    }
    work_.notify_all();
  }

  // Drops every listing made ahead and every folder named: the walk has
  // waited (for the password, say) and the folders it has not entered yet
  // are listed when it gets there, as they always were.
  void Forget() {
    if (threads_ == 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.clear();
      for (auto it = listed_.begin(); it != listed_.end();) {
        if (it->second.done) {
          it = listed_.erase(it);
          --waiting_;
        } else {
          it->second.dropped = true;
          ++it;
        }
      }
    }
    work_.notify_all();
  }

  // The listing of `folder` (a full path ending with "\"): the one made
  // ahead, waited for while a lister makes it, or made here. `ahead` tells
  // which (the walk names the subfolders of one it made itself). False
  // with the error of the failed listing.
  bool Take(const std::u16string& folder, DirectoryList& list, DWORD& error, bool& ahead) {
    ahead = false;
    if (threads_ != 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      auto it = listed_.find(folder);
      if (it != listed_.end() && it->second.done) {
        Listed found = std::move(it->second);
        listed_.erase(it);
        --waiting_;
        lock.unlock();
        work_.notify_one();
        ahead = true;
        list = std::move(found.list);
        error = found.error;
        return found.ok;
      }
      if (it != listed_.end()) {
        // Being listed: listed here again rather than waited for (a lister
        // the machine has put aside can take far longer than the listing
        // itself); the lister's listing is dropped when it is done.
        it->second.dropped = true;
      } else {
        // Not begun: nobody else will list it now.
        for (auto at = pending_.rbegin(); at != pending_.rend(); ++at) {
          if (*at == folder) {
            pending_.erase(std::next(at).base());
            break;
          }
        }
      }
    }
    return ListFolder(folder, list, error);
  }

 private:
  // A listing made ahead.
  struct Listed {
    DirectoryList list;
    bool done = false;
    bool dropped = false;  // the walk listed the folder itself meanwhile
    bool ok = false;
    DWORD error = ERROR_SUCCESS;
  };
  // Listings made ahead and not yet taken, at most.
  static constexpr std::size_t kMaxWaiting = 48;

  static bool ListFolder(const std::u16string& folder, DirectoryList& list, DWORD& error) {
    if (!list.Init(0, u"") || !list.Load(folder + u"*.*")) {
      error = GetLastError();
      return false;
    }
    error = ERROR_SUCCESS;
    return true;
  }

  // The subfolders of `list` from `from` on in the walk's direction, first
  // the first the walk enters; only those the walk can list (a deeper
  // path fails when the walk gets there, as it always did).
  void Subfolders(const std::u16string& folder, const DirectoryList& list, int from,
                  std::vector<std::u16string>& out) const {
    const int count = list.GetCount();
    for (int i = from; i >= 0 && i < count; i += forward_ ? 1 : -1) {
      if (!list.IsFolder(i)) {
        // Folders come first in a listing: walking forward none follows
        // a note; walking backward the notes come first.
        if (forward_) break;
        continue;
      }
      const std::u16string_view name = list.GetFileName(i);
      if (folder.size() + name.size() + 1 + 3 >= kTreeWalkMaxPath) continue;
      std::u16string path = folder;
      path += name;
      path += u'\\';
      out.push_back(std::move(path));
    }
  }

  // On top of the stack of folders to list, the first on top: the walk
  // enters them before anything expected earlier (it goes depth first).
  void PushLocked(std::vector<std::u16string>& folders) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending_.push_back(std::move(*it));
  }

  void StartListersLocked() {
    if (started_) return;
    started_ = true;
    for (unsigned i = 0; i < threads_; ++i) {
      try {
        listers_.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        break;  // fewer listers; the walk lists the rest itself
      }
    }
  }

  bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

  void Run() {
    std::vector<std::u16string> children;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] {
        return stop_ || (!pending_.empty() && waiting_ < kMaxWaiting && !Cancelled());
      });
      if (stop_) return;
      std::u16string folder = std::move(pending_.back());
      pending_.pop_back();
      // Out of memory here or while listing: the folder is left to the
      // walk, which lists it itself when it gets there (and fails there as
      // it always did, if it must).
      Listed* slot = nullptr;
      try {
        // A folder named again after Forget may still be listed by another
        // lister, whose listing is dropped: the slot is that lister's, and
        // the walk lists the folder itself when it gets there.
        auto [at, fresh] = listed_.try_emplace(folder);
        if (!fresh) continue;
        slot = &at->second;
      } catch (const std::bad_alloc&) {
        continue;
      }
      ++waiting_;
      lock.unlock();
      DirectoryList list;
      DWORD error = ERROR_SUCCESS;
      bool ok = false;
      bool listed = true;
      try {
        ok = ListFolder(folder, list, error);
        children.clear();
        if (ok) Subfolders(folder, list, forward_ ? 0 : list.GetCount() - 1, children);
      } catch (const std::bad_alloc&) {
        listed = false;
      }
      lock.lock();
      if (slot->dropped || !listed) {
        // The walk has its own listing and names the subfolders itself.
        listed_.erase(folder);
        --waiting_;
        continue;
      }
      slot->list = std::move(list);
      slot->ok = ok;
      slot->error = error;
      slot->done = true;
      try {
        PushLocked(children);
      } catch (const std::bad_alloc&) {
        // Those not named are listed by the walk itself.
      }
      if (!children.empty()) work_.notify_all();
    }
  }


  const bool forward_;
  const unsigned threads_;
  const std::atomic<bool>* cancel_;
  std::mutex mutex_;
  std::condition_variable work_;  // a folder to list, room for a listing, or stop
  std::vector<std::u16string> pending_;         // to list; the next on top (back)
  std::map<std::u16string, Listed> listed_;    // begun or made, not taken
  std::size_t waiting_ = 0;                     // entries of `listed_`
  bool stop_ = false;
  bool started_ = false;
  std::vector<std::thread> listers_;
};

// The walk's order without the searching: lists one folder at a time and
// hands out its entries one by one, descending into a subfolder where the
// listing meets it; forward or backward, beginning at the start path's
// route. The listing of a folder is made when the walk enters it.
class WalkCursor {
 public:
  WalkCursor(const TreeWalkRequest& request, std::u16string top, std::u16string_view route)
      : forward_(request.forward),
        skipFirst_(request.skipFirst),
        prefetch_(request.forward, request.singleThreaded ? 0 : kListers, request.cancel) {
    Enter(std::move(top), route);
  }

  // After a wait of the walk: the folders not entered yet are listed again
  // from now on (those ahead of the walk are named again, deepest first).
  void Relist() {
    prefetch_.Forget();
    for (const auto& level : levels_) {
      if (level->listed) prefetch_.Expect(level->folder, level->list, level->index);
    }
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
    DWORD error = ERROR_SUCCESS;
    bool ahead = false;
    if (!prefetch_.Take(level.folder, level.list, error, ahead)) {
      Fail(step, level.folder, error);
      return false;
    }
    const int count = level.list.GetCount();
    level.index = forward_ ? 0 : count - 1;
    if (level.route.empty()) {
      if (!ahead) prefetch_.Expect(level.folder, level.list, level.index);
      return true;
    }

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
      prefetch_.Expect(level.folder, level.list, level.index);
      return true;
    }
    // Into the route's folder; the walk goes on after it here.
    level.index = found + (forward_ ? 1 : -1);
    prefetch_.Expect(level.folder, level.list, level.index);
    step.kind = WalkStep::kFolder;
    step.error = ERROR_SUCCESS;
    step.path = level.folder;
    step.path += first;
    step.path += u'\\';
    Enter(step.path, route.substr(slash + 1));
    return false;
  }

  // Threads that list folders ahead of a parallel walk.
  static constexpr unsigned kListers = 2;

  bool forward_;
  bool skipFirst_;
  bool ended_ = false;
  FolderPrefetch prefetch_;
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
    unsigned workers = request_.workers;
    if (request_.singleThreaded) {
      workers = NoteSearchPool::kNoWorkers;
    } else if (workers == 0) {
      workers = std::clamp(std::thread::hardware_concurrency(), 1u, kTreeWalkWorkersAtMost);
    }
    NoteSearchPool pool(*request_.engine, workers, NoteHook());
    // Read-ahead: enough notes queued to keep every worker busy while this
    // thread waits for a CPU on a busy machine (it alone feeds them; with
    // a few thousand queued they ran dry whenever it was put aside for a
    // few milliseconds). A match or Cancel early in the tree costs no
    // more for it: answers that are there are acted on while the queue
    // fills. Without workers each note is made when its turn comes.
    const std::size_t window =
        pool.Workers() ? std::max<std::size_t>(8192, 512 * std::size_t{pool.Workers()}) : 1;
    std::deque<WalkStep> steps;
    unsigned epoch = pool.Epoch();
    bool more = true;
    for (;;) {
      while (more && steps.size() < window && !Cancelled()) {
        if (!steps.empty() && pool.FrontReady()) break;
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
      if (pool.Epoch() != epoch) {
        // This thread has searched an encrypted note itself (it may have
        // asked for the password): what lies ahead is listed afresh.
        epoch = pool.Epoch();
        cursor.Relist();
      }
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
