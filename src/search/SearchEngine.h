// One compiled search pattern with the options of a search: where it next
// matches going forward, where it last matches going backward, and whether a
// note matches. Texts are byte strings in the device code page and every
// offset is a byte offset into them. Matching is Oniguruma's, with the Ruby
// syntax; case folding, by the option or by an inline (?i), touches the 26
// ASCII letters only. No text holds a search for long: the library's retry
// limits and a time allowance per text turn a runaway pattern into an error
// (kTooComplex), never into a mismatch.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"

class MemoNote;
class NoteFileReader;
class PasswordManager;

// The answer of SearchNote, with the values callers have always used.
// Every answer from kNoteUnreadable on is a failure with the last error set.
enum SearchNoteResult : int {
  kNoteMatched = 0,
  kNoteNotMatched = 1,
  kNoteUnreadable = 2,
  // The library gave up (kErrorPatternTooComplex): neither match nor
  // mismatch can be told.
  kNoteTooComplex = 3,
  // The cancel flag was seen in the middle of the note (ERROR_CANCELLED).
  kNoteCancelled = 4,
};

// How one search in a text ended.
enum class MatchStatus {
  kMatched,
  kNotMatched,
  // Stopped by the retry limits or the time allowed for one text; the last
  // error is kErrorPatternTooComplex.
  kTooComplex,
  // Stopped because the cancel flag was set (ERROR_CANCELLED).
  kCancelled,
  // The library failed for another reason (ERROR_NOT_ENOUGH_MEMORY, ...).
  kFailed,
};

class SearchEngine : NonCopyable {
 public:
  SearchEngine();
  ~SearchEngine();

  // Stores the options; `passwordManager` is borrowed and may be null (then
  // encrypted notes cannot be read).
  bool Init(bool includeEncrypted, bool findToFileName, PasswordManager* passwordManager);

  // Converts `pattern` to the device code page and compiles it. On failure
  // `errorText` (device code page bytes) holds the library's own message for
  // a rejected pattern, or "Not enough memory" with ERROR_NOT_ENOUGH_MEMORY;
  // a previously compiled pattern is gone either way.
  [[nodiscard]] bool Prepare(std::u16string_view pattern, bool caseSensitive,
                             std::string& errorText);

  // Finds the first match at or after `start` (one byte later with
  // `skipOne`, unless `start` is the end of the text). On a match
  // MatchStart/MatchEnd hold its byte offsets.
  [[nodiscard]] MatchStatus FindForward(std::string_view text, int start, bool skipOne);
  // Finds the match that starts nearest at or before `start` (one byte
  // earlier with `skipOne`).
  [[nodiscard]] MatchStatus FindBackward(std::string_view text, int start, bool skipOne);
  // The same as a plain yes or no: anything but a match is false (the last
  // error tells a search that gave up from a mismatch, which leaves
  // ERROR_SUCCESS).
  [[nodiscard]] bool SearchForward(std::string_view text, int start, bool skipOne) {
    return FindForward(text, start, skipOne) == MatchStatus::kMatched;
  }
  [[nodiscard]] bool SearchBackward(std::string_view text, int start, bool skipOne) {
    return FindBackward(text, start, skipOne) == MatchStatus::kMatched;
  }

  // A flag read while a text is searched (not only between notes): once it
  // is set, the search in hand ends with kCancelled. Borrowed; null clears.
  // The flag's address is itself atomic: a search pool's waiting workers
  // look at the engine's flag while the caller may set another one (or none)
  // after a run, with the pool still there.
  void SetCancelFlag(const std::atomic<bool>* cancel) {
    cancel_.store(cancel, std::memory_order_relaxed);
  }
  const std::atomic<bool>* CancelFlag() const { return cancel_.load(std::memory_order_relaxed); }

  // With this on, SearchNote never asks for a password: an encrypted note
  // is searched only with the password already held, and one that it does
  // not open (or any, while none is held) counts as not matched. For
  // searches that run while the user types (the live filter). Clone keeps it.
  void SetHeldPasswordOnly(bool on) { heldPasswordOnly_ = on; }
  bool IsHeldPasswordOnly() const { return heldPasswordOnly_; }

  // Whether `note` matches: its file name without folders and extension with
  // FindToFileName, otherwise its text (decrypted through the password
  // manager when IncludeEncrypted; encrypted notes are passed over without
  // it). The decrypted text is wiped before it is freed.
  [[nodiscard]] SearchNoteResult SearchNote(MemoNote& note);
  // The same for a note's text already in hand (device code page bytes).
  // A text that cannot match may be turned down before the library sees it;
  // MatchStart/MatchEnd then keep their values.
  [[nodiscard]] SearchNoteResult SearchText(std::string_view text);

  // A run of SearchNote calls (a walk, a virtual folder run): in between,
  // the note reader keeps the folder of the last note open, so that the
  // next note of the same folder is opened by its name alone.
  void BeginNoteBatch();
  void EndNoteBatch();

  // A new engine with the same options and the pattern compiled again;
  // nullptr when any step fails.
  [[nodiscard]] std::unique_ptr<SearchEngine> Clone() const;

  int MatchStart() const { return matchStart_; }
  int MatchEnd() const { return matchEnd_; }
  bool IsCaseSensitive() const { return caseSensitive_; }
  bool IsFindToFileName() const { return findToFileName_; }
  bool IsIncludeEncrypted() const { return includeEncrypted_; }
  PasswordManager* GetPasswordManager() const { return passwordManager_; }
  // The pattern in the device code page; empty before a successful Prepare.
  const std::string& Pattern() const { return pattern_; }
  bool IsPrepared() const { return compiled_ != nullptr; }

 private:
  struct Compiled;

  int matchStart_ = 0;
  int matchEnd_ = 0;
  bool caseSensitive_ = false;
  bool findToFileName_ = false;
  std::string pattern_;
  bool includeEncrypted_ = false;
  bool heldPasswordOnly_ = false;
  std::unique_ptr<Compiled> compiled_;
  PasswordManager* passwordManager_ = nullptr;
  std::atomic<const std::atomic<bool>*> cancel_{nullptr};
  std::unique_ptr<NoteFileReader> reader_;  // the read buffer of SearchNote
};
