// One compiled search pattern with the options of a search: where it next
// matches going forward, where it last matches going backward, and whether a
// note matches. Texts are byte strings in the device code page and every
// offset is a byte offset into them. Matching is Oniguruma's, with the Ruby
// syntax; case folding, when asked for, touches the 26 ASCII letters only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class MemoNote;
class NoteFileReader;
class PasswordManager;

// The answer of SearchNote, with the values callers have always used.
enum SearchNoteResult : int {
  kNoteMatched = 0,
  kNoteNotMatched = 1,
  kNoteUnreadable = 2,
};

class SearchEngine {
 public:
  SearchEngine();
  ~SearchEngine();
  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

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
  [[nodiscard]] bool SearchForward(std::string_view text, int start, bool skipOne);
  // Finds the match that starts nearest at or before `start` (one byte
  // earlier with `skipOne`).
  [[nodiscard]] bool SearchBackward(std::string_view text, int start, bool skipOne);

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
  std::unique_ptr<Compiled> compiled_;
  PasswordManager* passwordManager_ = nullptr;
  std::unique_ptr<NoteFileReader> reader_;  // the read buffer of SearchNote
};
