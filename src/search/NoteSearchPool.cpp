#include "search/NoteSearchPool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "crypt/PasswordManager.h"
#include "store/CryptedMemoNote.h"

struct NoteSearchPool::Worker {
  std::unique_ptr<SearchEngine> engine;
};

NoteSearchPool::NoteSearchPool(SearchEngine& engine, unsigned workers, ReadHook hook)
    : engine_(engine), hook_(std::move(hook)) {
  if (workers == kNoWorkers) return;
  if (workers == 0) workers = std::thread::hardware_concurrency();
  if (workers == 0) workers = 1;
  RefreshPassword();
  for (unsigned i = 0; i < workers; ++i) {
    // Each worker has an engine of its own: an engine keeps the offsets of
    // its last match and its read buffer. Copies are made here, one after
    // another, so that no two compiles run at once.
    auto worker = std::make_unique<Worker>();
    worker->engine = engine_.Clone();
    if (!worker->engine) break;
    // Cancel reaches inside the notes the workers have in hand.
    worker->engine->SetCancelFlag(engine_.CancelFlag());
    worker->engine->BeginNoteBatch();
    workers_.push_back(std::move(worker));
  }
  for (auto& worker : workers_) {
    try {
      threads_.emplace_back([this, w = worker.get()] { Run(*w); });
    } catch (const std::system_error&) {
      break;  // fewer workers; with none every note is searched in TakeFront
    }
  }
}

NoteSearchPool::~NoteSearchPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (auto& worker : workers_) {
    worker->engine->EndNoteBatch();
    worker->engine->SetCancelFlag(nullptr);
  }
}

void NoteSearchPool::Push(std::unique_ptr<MemoNote> note) {
  if (staged_.capacity() < kBatch) staged_.reserve(kBatch);
  Job& job = jobs_.emplace_back();
  job.note = std::move(note);
  if (!job.note) {
    job.state.store(Job::kDone, std::memory_order_relaxed);
    return;
  }
  if (threads_.empty()) {
    job.again = true;
    job.state.store(Job::kDone, std::memory_order_relaxed);
    return;
  }
  staged_.push_back(&job);
  // The workers get a run of notes at once: a lock and a wake-up per note
  // would cost this thread, which feeds them all, more than many a note's
  // search.
  if (staged_.size() < kBatch) return;
  // While a worker holds the lock the run grows instead: this thread would
  // sleep on the lock and, on a busy machine, wait long for a CPU again.
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    if (staged_.size() < 4 * kBatch) return;
    lock.lock();
  }
  queue_.insert(queue_.end(), staged_.begin(), staged_.end());
  lock.unlock();
  staged_.clear();
  work_.notify_one();
}

void NoteSearchPool::PublishLocked() {
  if (staged_.empty()) return;
  queue_.insert(queue_.end(), staged_.begin(), staged_.end());
  staged_.clear();
  work_.notify_all();
}

bool NoteSearchPool::FrontReady() {
  return !jobs_.empty() && jobs_.front().state.load(std::memory_order_acquire) == Job::kDone;
}

bool NoteSearchPool::Cancelled() const {
  const std::atomic<bool>* cancel = engine_.CancelFlag();
  return cancel && cancel->load(std::memory_order_relaxed);
}

void NoteSearchPool::Run(Worker& worker) {
  std::vector<Job*> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // After Cancel no note is begun: what is queued stays unsearched. While
    // the calling thread searches a note itself (it may be asking for the
    // password) no note is begun either.
    work_.wait(lock,
               [this] { return stop_ || (!queue_.empty() && !Cancelled() && epoch_ % 2 == 0); });
    if (stop_) return;
    // A run of neighbours at once when there is plenty: they mostly lie in
    // one folder, which the worker's reader then keeps open, and the lock
    // is taken less often.
    const std::size_t take = std::min(queue_.size(), kBatch);
    batch.clear();
    for (std::size_t i = 0; i < take; ++i) {
      Job* job = queue_.front();
      queue_.pop_front();
      job->state.store(Job::kRunning, std::memory_order_relaxed);
      job->epoch = epoch_;
      batch.push_back(job);
    }
    lock.unlock();
    for (Job* job : batch) {
      // Cancel holds for the rest of a run as well: those notes stay
      // unsearched.
      if (Cancelled()) {
        job->notBegun = true;
      } else {
        Search(worker, *job);
      }
      // Each answer is given as soon as it is there, so that the calling
      // thread is not held up by the rest of the run. Only the answer the
      // calling thread waits for wakes it: a wake-up per note costs more
      // than many a note's search. (The job may be gone once it is done:
      // only its address is compared.)
      job->state.store(Job::kDone, std::memory_order_seq_cst);
      if (awaited_.load(std::memory_order_seq_cst) == job) {
        std::lock_guard<std::mutex> wake(mutex_);
        done_.notify_one();
      }
    }
    lock.lock();
  }
}

void NoteSearchPool::Search(Worker& worker, Job& job) {
  SearchEngine& engine = *worker.engine;
  MemoNote& note = *job.note;
  if (!note.IsEncrypted() || engine.IsFindToFileName() || !engine.IsIncludeEncrypted()) {
    // No password is involved: the answer is final.
    if (hook_ && !engine.IsFindToFileName()) hook_(note.GetFullPath());
    job.result = engine.SearchNote(note);
    if (job.result >= kNoteUnreadable) job.error = GetLastError();
    return;
  }
  SecureBytes password;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!havePassword_) {
      job.again = true;
      return;
    }
    password = password_;
  }
  if (hook_) hook_(note.GetFullPath());
  SecureBytes bytes;  // wiped when it goes
  if (!static_cast<CryptedMemoNote&>(note).ReadWithPassword(password, bytes)) {
    // A wrong password, a damaged or vanished file: the calling thread
    // meets it again through the note, with the usual consequences.
    job.again = true;
    return;
  }
  job.result = engine.SearchText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (job.result >= kNoteUnreadable) job.error = GetLastError();
}

void NoteSearchPool::RefreshPassword() {
  SecureBytes password;
  PasswordManager* pm = engine_.GetPasswordManager();
  if (!engine_.IsIncludeEncrypted() || !pm || !pm->CopyHeldPassword(&password)) {
    std::lock_guard<std::mutex> lock(mutex_);
    password_.clear();
    havePassword_ = false;
    return;
  }
  {
    // The same password as before has passed the fingerprint already (the
    // check costs 64 rounds of the cipher).
    std::lock_guard<std::mutex> lock(mutex_);
    if (havePassword_ && password_.view() == password.view()) return;
  }
  const bool usable = CryptedMemoNote::PassesFingerprint(password);
  std::lock_guard<std::mutex> lock(mutex_);
  password_ = usable ? std::move(password) : SecureBytes();
  havePassword_ = usable;
}

SearchNoteResult NoteSearchPool::SearchHere(Job& job) {
  MemoNote& note = *job.note;
  const bool encrypted =
      note.IsEncrypted() && engine_.IsIncludeEncrypted() && !engine_.IsFindToFileName();
  if (encrypted) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++epoch_;
  }
  if (hook_ && !engine_.IsFindToFileName()) hook_(note.GetFullPath());
  SearchNoteResult result = engine_.SearchNote(note);
  job.error = result >= kNoteUnreadable ? GetLastError() : ERROR_SUCCESS;
  if (encrypted) {
    if (!threads_.empty()) RefreshPassword();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++epoch_;
    }
    work_.notify_all();
  }
  return result;
}

NoteSearchPool::Answer NoteSearchPool::TakeFront() {
  Answer answer;
  if (jobs_.empty()) return answer;
  Job& job = jobs_.front();
  bool again = false;
  bool started = true;
  if (job.state.load(std::memory_order_acquire) == Job::kDone) {
    // Answered: no lock is needed. The worker wrote the answer, `again`
    // and the epoch before it marked the job done, and `epoch_` is only
    // ever changed by this thread.
    again = job.again || (job.note && job.epoch != epoch_);
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    bool lookedAhead = false;
    for (;;) {
      if (job.state.load(std::memory_order_acquire) == Job::kDone) break;
      // About to wait (or to take the note back): every note handed over
      // goes to the workers first.
      PublishLocked();
      if (Cancelled() && job.state.load(std::memory_order_relaxed) == Job::kQueued) {
        // Not begun: taken back from the queue and given back unsearched.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
          if (*it == &job) {
            queue_.erase(it);
            break;
          }
        }
        started = false;
        break;
      }
      // The first wait is for an answer a quarter of the way down the
      // notes handed over: the workers take the notes in order, so by then
      // the oldest is mostly there too, and this thread wakes once for a
      // good many answers instead of once for every few. On a busy machine
      // every wake-up waits for a CPU, and this thread, which feeds all the
      // workers, is the one that must not wait. A later wait (the oldest
      // still not there, or Cancel) is for the oldest itself.
      Job* awaited = &job;
      if (!lookedAhead && !Cancelled()) {
        lookedAhead = true;
        awaited = &jobs_[std::min(jobs_.size() / 4, kWakeAhead)];
      }
      // A worker gives an answer without the lock: it looks whether this
      // is the awaited one after giving it, so the answer is looked at
      // again after naming it (one of the two sees the other).
      awaited_.store(awaited, std::memory_order_seq_cst);
      if (job.state.load(std::memory_order_seq_cst) == Job::kDone) {
        awaited_.store(nullptr, std::memory_order_relaxed);
        break;
      }
      if (awaited->state.load(std::memory_order_seq_cst) == Job::kDone) {
        awaited_.store(nullptr, std::memory_order_relaxed);
        continue;
      }
      // Cancel is a flag without a signal: look at it now and then.
      if (engine_.CancelFlag()) {
        done_.wait_for(lock, std::chrono::milliseconds(20));
      } else {
        done_.wait(lock);
      }
      awaited_.store(nullptr, std::memory_order_relaxed);
    }
    // A note read before this thread last searched an encrypted note itself
    // is read again: the single-threaded walk would have read it after that
    // (after the password dialog, say, during which the note may have
    // changed or gone, or the password may have been replaced).
    again = job.again || (job.note && job.epoch != epoch_);
  }
  // A note this thread would search itself is not begun after Cancel.
  if ((again && Cancelled()) || job.notBegun) started = false;
  if (started && job.note) {
    answer.searched = true;
    answer.result = again ? SearchHere(job) : job.result;
    answer.error = answer.result >= kNoteUnreadable ? job.error : ERROR_SUCCESS;
  }
  answer.note = std::move(job.note);
  jobs_.pop_front();
  return answer;
}
