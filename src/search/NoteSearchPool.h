// Reads and matches notes on a pool of worker threads while the caller
// takes the answers in exactly the order it handed the notes in. The tree
// search and the grep stage of virtual folders hand notes over in their
// walk order and act on each answer as the single-threaded walk would: the
// first match, the first unreadable note and Cancel fall where they always
// fell, however far the workers have read ahead.
//
// Nothing a worker does is seen outside: it reads plain notes, and an
// encrypted note only with a password already held (and already passed by
// the fingerprint), without asking, showing a box or forgetting anything.
// An encrypted note it cannot settle that way is searched on the calling
// thread when its turn comes, through the note as always: the password
// dialog still appears once, from the calling thread, in walk order. The
// workers wait meanwhile, and what they read before it that lies after it
// in walk order is read again, as the single-threaded walk reads it then.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/NonCopyable.h"
#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"
#include "search/SearchEngine.h"
#include "store/MemoNote.h"

class NoteSearchPool : NonCopyable {
 public:
  // Called with a note's full path on the thread that is about to read it.
  using ReadHook = std::function<void(std::u16string_view fullPath)>;

  // No worker threads: every note is searched in TakeFront, on the calling
  // thread, one after another (the single-threaded walk).
  static constexpr unsigned kNoWorkers = ~0u;

  // `engine` is the caller's, used on the calling thread only; each worker
  // searches with a copy of it. `workers` 0 means one per core (at least
  // one); when no worker can be had, every note is searched in TakeFront.
  NoteSearchPool(SearchEngine& engine, unsigned workers, ReadHook hook = nullptr);
  // Stops the workers (each finishes the note in hand) and waits for them.
  ~NoteSearchPool();

  unsigned Workers() const { return static_cast<unsigned>(threads_.size()); }

  // Hands a note over (null: a place that keeps the order and answers "not
  // matched" without any search). May throw std::bad_alloc.
  void Push(std::unique_ptr<MemoNote> note);
  // Changes whenever the calling thread has searched an encrypted note
  // itself (it may have asked for the password meanwhile); what was read
  // ahead of the walk before that is out of date. Calling thread only.
  unsigned Epoch() const { return epoch_; }
  // Notes handed over and not yet taken.
  std::size_t Pending() const { return jobs_.size(); }
  // Whether the oldest note's answer is there (TakeFront would not wait).
  bool FrontReady();

  struct Answer {
    SearchNoteResult result = kNoteNotMatched;
    DWORD error = ERROR_SUCCESS;  // the system error code behind kNoteUnreadable
    std::unique_ptr<MemoNote> note;
    bool searched = false;  // false for a place holder and for a note never started
  };
  // The oldest note's answer, waiting for it (or searching it here). Once
  // the engine's cancel flag is set no note is begun any more: a note not
  // begun yet is given back unsearched (searched false) at once, one in
  // hand is waited for (the flag also ends its search early), one already
  // answered is given with its answer.
  [[nodiscard]] Answer TakeFront();

 private:
  static constexpr std::size_t kBatch = 64;
  // TakeFront's first wait is for the answer this far down at most (an
  // answer there early, a match say, is then seen that much later).
  static constexpr std::size_t kWakeAhead = 1024;

  struct Job {
    std::unique_ptr<MemoNote> note;
    enum State { kQueued, kRunning, kDone };
    // kRunning is set under `mutex_`; kDone without it, once the answer's
    // fields are written (FrontReady and TakeFront read it then).
    std::atomic<State> state{kQueued};
    SearchNoteResult result = kNoteNotMatched;
    DWORD error = ERROR_SUCCESS;
    bool again = false;     // to be searched on the calling thread
    bool notBegun = false;  // taken by a worker, but Cancel came first
    unsigned epoch = 0;     // the epoch the note was begun in
  };
  struct Worker;

  bool Cancelled() const;
  // Puts the notes handed over since the last time into the workers' queue
  // (one lock for a run of notes) and wakes them; with `mutex_` held.
  void PublishLocked();
  void Run(Worker& worker);
  void Search(Worker& worker, Job& job);
  // The password the workers may use: the held one when it passes the
  // fingerprint; taken on the calling thread (the fingerprint check seeds
  // the C library's generator, which only that thread may touch).
  void RefreshPassword();
  SearchNoteResult SearchHere(Job& job);

  SearchEngine& engine_;
  ReadHook hook_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable work_;  // a note was queued, or stop
  std::condition_variable done_;  // a note was answered
  std::deque<Job> jobs_;          // oldest first; only the calling thread adds and takes
  std::deque<Job*> queue_;        // not started yet
  bool stop_ = false;
  // Handed over but not yet in `queue_` (only the calling thread touches
  // it): notes go to the workers a run at a time, so this thread takes the
  // lock and wakes a worker once a run, not once a note.
  std::vector<Job*> staged_;
  std::atomic<Job*> awaited_{nullptr};  // the answer the calling thread waits for
  // Odd while the calling thread searches an encrypted note itself (it may
  // ask for, replace or forget the password; no worker begins a note
  // meanwhile); a note begun in another epoch than the current one is
  // searched again.
  unsigned epoch_ = 0;
  SecureBytes password_;  // guarded by mutex_
  bool havePassword_ = false;
};
