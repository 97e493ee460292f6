// Passes the items whose note matches a pattern (or, inverted, does not). A
// note that cannot be read, or that the pattern search gives up on, fails
// the run unless the run's owner takes it over (SetUnsearchableHandler).
// The notes are read and matched by a pool of worker threads while the
// items are passed on in the order they came, so the stage gives what one
// thread reading note after note gives.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "search/NoteSearchPool.h"
#include "search/SearchEngine.h"
#include "settings/MessageIds.h"
#include "vfolder/VFFilterStage.h"

class PasswordManager;

class VFPatternFilter : public VFFilterStage {
 public:
  VFPatternFilter() : VFFilterStage(u"</grep>\n", kMsgFindFilterKind) {}
  // Stores the pattern and flags and compiles the pattern in a new matcher;
  // false when it does not compile (the stage is then unchanged).
  [[nodiscard]] bool Init(std::u16string_view pattern, bool caseSensitive, bool includeEncrypted,
                          bool fileNameOnly, bool invert, PasswordManager* passwordManager);
  ~VFPatternFilter() override;
  // Worker threads for the next run: 0 the default (one per core, at most
  // kDefaultWorkersAtMost), NoteSearchPool::kNoWorkers every note on the
  // calling thread.
  void SetSearchThreads(unsigned workers) { workers_ = workers; }
  // The walking thread hands a note over in about a microsecond and a
  // worker reads and matches a short note in five to seven: about six
  // workers keep up with the walk. More only wait, contend in the kernel
  // (every open and close of one process takes the lock of its file
  // table) and take CPUs from the walk: on 15 cores a 100,000-note grep
  // ran 10-40% faster with 6 workers than with 15.
  static constexpr unsigned kDefaultWorkersAtMost = 6;

  const std::u16string& GetPattern() const { return pattern_; }
  bool IsCaseSensitive() const { return caseSensitive_; }
  bool IsFileNameOnly() const { return fileNameOnly_; }
  bool IsInvert() const { return invert_; }
  bool IsIncludeEncrypted() const { return matcher_ && matcher_->IsIncludeEncrypted(); }
  PasswordManager* GetPasswordManager() const { return passwordManager_; }

  // Called with a note that could not be searched (not readable, or given
  // up on: kErrorPatternTooComplex) and the error code. When it returns true
  // the note is left out and the run goes on; otherwise, as without a
  // handler, the run fails. Not copied by Duplicate.
  using UnsearchableHandler = std::function<bool(const MemoNote& note, DWORD error)>;
  void SetUnsearchableHandler(UnsearchableHandler handler) { unsearchable_ = std::move(handler); }
  // Encrypted notes only with the password already held, never asking
  // (see SearchEngine::SetHeldPasswordOnly). Not kept by a later Init.
  void SetHeldPasswordOnly(bool on) {
    if (matcher_) matcher_->SetHeldPasswordOnly(on);
  }
  // Read inside each note searched (see SearchEngine::SetCancelFlag).
  void SetCancelFlag(const std::atomic<bool>* cancel) {
    if (matcher_) matcher_->SetCancelFlag(cancel);
  }

  // A run's notes are read with the folder kept open from Reset to Finish.
  [[nodiscard]] bool Reset() override;
  [[nodiscard]] bool Finish() override;
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  // Takes the oldest answer and passes its item on or drops it; false when
  // the run fails there (the note could not be searched, Cancel, or the
  // next stage failed).
  bool TakeFront();
  void Drop();

  std::unique_ptr<SearchEngine> matcher_;
  std::unique_ptr<NoteSearchPool> pool_;
  std::deque<VFNoteItemPtr> waiting_;  // items whose notes are in the pool, oldest first
  unsigned workers_ = 0;
  std::u16string pattern_;
  bool caseSensitive_ = false;
  bool fileNameOnly_ = false;
  bool invert_ = false;
  PasswordManager* passwordManager_ = nullptr;
  UnsearchableHandler unsearchable_;
};
