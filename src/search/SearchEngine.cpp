#include "search/SearchEngine.h"

#include <oniguruma.h>

#include "crypt/PasswordManager.h"
#include "foundation/SecureBuffer.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "search/LiteralPrefilter.h"
#include "search/NoteFileReader.h"
#include "search/OnigCodePage.h"
#include "search/SearchErrors.h"
#include "settings/MessageTable.h"
#include "store/CryptedMemoNote.h"
#include "store/MemoNote.h"
#include "store/PlainMemoNote.h"

#include <time.h>

#include <chrono>
#include <cstring>
#include <typeinfo>

namespace {

constexpr char kNotEnoughMemory[] = "Not enough memory";

// What one text may cost. Backtracking is bounded by the library's retry
// limits: per start position the allowance shrinks with the text, since on
// a long text each retry may rescan it to the end (a.*a.*z), and the whole
// search has one allowance of its own; on this class of machine the library
// retries some 70 million times a second. Scanning without backtracking
// (a.*z tries every start position and runs to the end from each) is bounded
// by time: the thread's CPU time is read while the search runs and a
// search past its second is stopped.
constexpr unsigned long kMaxRetriesPerStart = 10'000'000;
constexpr unsigned long kMinRetriesPerStart = 2'000;
constexpr double kRetryWorkPerStart = 1e8;  // retries x text bytes
constexpr unsigned long kRetriesPerSearch = 50'000'000;
constexpr long long kCpuNanosPerText = 1'000'000'000;
// How often the CPU time is read while a search runs.
constexpr std::chrono::milliseconds kLookEvery{5};

// Codes of our own that the progress callout returns to end a search; the
// library passes any code below -1 back to the caller.
constexpr int kStopCancelled = -9001;
constexpr int kStopOutOfTime = -9002;

// The pattern is compiled a second time behind an empty callout of
// contents, "(?{})", which the library calls at every start position it
// tries: the one place inside a running search where the cancel flag and the
// clock can be looked at. Only this copy of the Ruby syntax knows callouts;
// the user's own pattern is checked with the plain syntax first, so "(?{" in
// it stays the error it always was.
constexpr char kCalloutPrefix[] = "(?{})";

OnigSyntaxType* CalloutSyntax() {
  static OnigSyntaxType syntax = [] {
    OnigSyntaxType s;
    onig_copy_syntax(&s, ONIG_SYNTAX_RUBY);
    s.op2 |= ONIG_SYN_OP2_QMARK_BRACE_CALLOUT_CONTENTS;
    return s;
  }();
  return &syntax;
}

const OnigUChar* Bytes(std::string_view text) {
  // An empty view may carry no pointer; the library wants a real one.
  static const OnigUChar kEmpty[1] = {0};
  return text.data() ? reinterpret_cast<const OnigUChar*>(text.data()) : kEmpty;
}

long long ThreadCpuNanos() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

unsigned long RetriesPerStart(std::size_t textLength) {
  const double allowed = kRetryWorkPerStart / static_cast<double>(textLength ? textLength : 1);
  if (allowed >= static_cast<double>(kMaxRetriesPerStart)) return kMaxRetriesPerStart;
  if (allowed <= static_cast<double>(kMinRetriesPerStart)) return kMinRetriesPerStart;
  return static_cast<unsigned long>(allowed);
}

// The cancel flag and the clock of one search in one text. The steady clock
// (cheap to read) is looked at at every start position the library tries,
// since one position can cost a long scan; the thread's CPU time, what the
// allowance counts so that a busy machine does not cut searches short, is
// read when a few milliseconds have passed since its last reading. It is
// not read when the search begins: reading it is a system call, and nearly
// every search ends before the first look. Until that look the thread can
// have run no longer than the steady clock shows, so that much is counted
// as spent.
struct SearchWatch {
  const std::atomic<bool>* cancel = nullptr;
  bool started = false;
  bool cpuKnown = false;
  long long cpuStart = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastLook;

  // 0 to go on, else the code that ends the search.
  int Check() {
    if (cancel && cancel->load(std::memory_order_relaxed)) return kStopCancelled;
    const auto now = std::chrono::steady_clock::now();
    if (!started) {
      started = true;
      start = now;
      lastLook = now;
    } else if (now - lastLook >= kLookEvery) {
      lastLook = now;
      const long long cpu = ThreadCpuNanos();
      if (!cpuKnown) {
        cpuKnown = true;
        cpuStart =
            cpu - std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
      }
      if (cpu - cpuStart > kCpuNanosPerText) return kStopOutOfTime;
    }
    return 0;
  }
};

int OnCallout(OnigCalloutArgs*, void* userData) {
  const int stop = static_cast<SearchWatch*>(userData)->Check();
  return stop ? stop : ONIG_CALLOUT_SUCCESS;
}

// Turns a library result below ONIG_MISMATCH into a status with the last
// error set.
MatchStatus StoppedBy(int code) {
  switch (code) {
    case kStopCancelled:
      SetLastError(ERROR_CANCELLED);
      return MatchStatus::kCancelled;
    case kStopOutOfTime:
    case ONIGERR_RETRY_LIMIT_IN_MATCH_OVER:
    case ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER:
    case ONIGERR_MATCH_STACK_LIMIT_OVER:
    case ONIGERR_SUBEXP_CALL_LIMIT_IN_SEARCH_OVER:
      SetLastError(kErrorPatternTooComplex);
      return MatchStatus::kTooComplex;
    case ONIGERR_MEMORY:
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return MatchStatus::kFailed;
    default:
      SetLastError(ERROR_INVALID_DATA);
      return MatchStatus::kFailed;
  }
}

SearchNoteResult NoteResult(MatchStatus status) {
  switch (status) {
    case MatchStatus::kMatched:
      return kNoteMatched;
    case MatchStatus::kNotMatched:
      return kNoteNotMatched;
    case MatchStatus::kTooComplex:
      return kNoteTooComplex;
    case MatchStatus::kCancelled:
      return kNoteCancelled;
    case MatchStatus::kFailed:
      break;
  }
  return kNoteUnreadable;
}

}  // namespace

struct SearchEngine::Compiled {
  OnigRegex regex = nullptr;
  OnigRegion* region = nullptr;
  OnigMatchParam* param = nullptr;
  OnigEncoding encoding = nullptr;
  LiteralPrefilter prefilter;

  Compiled() = default;
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  ~Compiled() {
    if (param) onig_free_match_param(param);
    if (region) onig_region_free(region, 1);
    if (regex) onig_free(regex);
  }

  void Arm(SearchWatch& watch, std::size_t textLength) {
    onig_set_retry_limit_in_match_of_match_param(param, RetriesPerStart(textLength));
    onig_set_retry_limit_in_search_of_match_param(param, kRetriesPerSearch);
    onig_set_callout_user_data_of_match_param(param, &watch);
  }

  // Runs one forward search; stores the whole match's offsets.
  MatchStatus Search(const OnigUChar* str, const OnigUChar* end, const OnigUChar* start,
                     SearchWatch& watch, int& matchStart, int& matchEnd) {
    Arm(watch, static_cast<std::size_t>(end - str));
    const int r =
        onig_search_with_param(regex, str, end, start, end, region, ONIG_OPTION_NONE, param);
    if (r == ONIG_MISMATCH) {
      SetLastError(ERROR_SUCCESS);
      return MatchStatus::kNotMatched;
    }
    if (r < 0) return StoppedBy(r);
    matchStart = region->beg[0];
    matchEnd = region->end[0];
    return MatchStatus::kMatched;
  }

  // Tries each character head from `start` down to the beginning of the
  // text and stops at the first that begins a match. The library's own
  // backward search is not used: for patterns it reduces to a literal
  // string it passes over matches whose literal part reaches beyond the
  // start offset (the match beginning at the start itself among them).
  MatchStatus SearchBack(const OnigUChar* str, const OnigUChar* end, const OnigUChar* start,
                         SearchWatch& watch, int& matchStart, int& matchEnd) {
    Arm(watch, static_cast<std::size_t>(end - str));
    const OnigUChar* s = start;
    for (;;) {
      // Checked here as well, for a pattern compiled without the callout.
      if (const int stop = watch.Check()) return StoppedBy(stop);
      const int r = onig_match_with_param(regex, str, end, s, region, ONIG_OPTION_NONE, param);
      if (r >= 0) {
        matchStart = region->beg[0];
        matchEnd = region->end[0];
        return MatchStatus::kMatched;
      }
      if (r != ONIG_MISMATCH) return StoppedBy(r);
      if (s <= str) break;
      s = onigenc_get_prev_char_head(encoding, str, s);
      if (!s) break;
    }
    SetLastError(ERROR_SUCCESS);
    return MatchStatus::kNotMatched;
  }
};

SearchEngine::SearchEngine() = default;

SearchEngine::~SearchEngine() { WipeString(pattern_); }

bool SearchEngine::Init(bool includeEncrypted, bool findToFileName,
                        PasswordManager* passwordManager) {
  includeEncrypted_ = includeEncrypted;
  findToFileName_ = findToFileName;
  passwordManager_ = passwordManager;
  return true;
}

bool SearchEngine::Prepare(std::u16string_view pattern, bool caseSensitive,
                           std::string& errorText) {
  std::string converted;
  if (!WideToMultiByte(CP_ACP, pattern, converted, WC_ERR_INVALID_CHARS)) {
    compiled_.reset();
    pattern_.clear();
    if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
      // A "?" for a character the page lacks would be a quantifier: "a\u00E9"
      // under 932 would match every note holding "a".
      errorText = ConvertToMultiByte(Msg(kMsgPatternNotInCodePage));
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return false;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    errorText = kNotEnoughMemory;
    return false;
  }
  pattern_ = std::move(converted);
  compiled_.reset();

  EnsureOnigInitialized();
  auto compiled = std::make_unique<Compiled>();
  // The byte rules of the page in force: Shift_JIS under 932, the page's own
  // encoding elsewhere, so a match never begins inside a character.
  compiled->encoding = OnigEncodingForACP();
  compiled->region = onig_region_new();
  if (!compiled->region) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    errorText = kNotEnoughMemory;
    return false;
  }

  compiled->param = onig_new_match_param();
  if (!compiled->param) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    errorText = kNotEnoughMemory;
    return false;
  }
  onig_initialize_match_param(compiled->param);
  onig_set_progress_callout_of_match_param(compiled->param, OnCallout);
  onig_set_retraction_callout_of_match_param(compiled->param, nullptr);

  // Only the 26 ASCII letters fold: IGNORECASE_IS_ASCII keeps the library
  // from folding accented, Cyrillic or full-width letters (and from the
  // Unicode multi-character folds such as the Kelvin sign to k). It is given
  // to every pattern, so that an inline (?i) folds by the same rule as the
  // case-insensitive option.
  OnigOptionType options = ONIG_OPTION_IGNORECASE_IS_ASCII;
  if (!caseSensitive) options |= ONIG_OPTION_IGNORECASE;

  OnigErrorInfo errorInfo{};
  const OnigUChar* begin = Bytes(pattern_);
  int r = onig_new(&compiled->regex, begin, begin + pattern_.size(), options, compiled->encoding,
                   ONIG_SYNTAX_RUBY, &errorInfo);
  if (r == ONIG_NORMAL && !pattern_.empty() && !std::strchr("*+?{", pattern_[0])) {
    // The pattern is valid; the copy behind the callout is the one searched.
    // Nothing in Ruby syntax can begin with a quantifier that would bind to
    // the callout, and should the copy still fail the plain pattern stays.
    std::string withCallout = kCalloutPrefix + pattern_;
    OnigRegex watched = nullptr;
    const OnigUChar* wbegin = Bytes(withCallout);
    if (onig_new(&watched, wbegin, wbegin + withCallout.size(), options, compiled->encoding,
                 CalloutSyntax(), &errorInfo) == ONIG_NORMAL) {
      onig_free(compiled->regex);
      compiled->regex = watched;
    }
    WipeString(withCallout);
  }
  if (r != ONIG_NORMAL) {
    compiled->regex = nullptr;
    if (r == ONIGERR_MEMORY) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      errorText = kNotEnoughMemory;
    } else {
      OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN + 1] = {};
      onig_error_code_to_str(message, r, &errorInfo);
      errorText = reinterpret_cast<const char*>(message);
      SetLastError(ERROR_INVALID_DATA);
    }
    return false;
  }
  compiled->prefilter.Build(pattern_, compiled->encoding, !caseSensitive);
  compiled_ = std::move(compiled);
  caseSensitive_ = caseSensitive;
  return true;
}

MatchStatus SearchEngine::FindForward(std::string_view text, int start, bool skipOne) {
  if (!compiled_) {
    SetLastError(ERROR_INVALID_DATA);
    return MatchStatus::kFailed;
  }
  const auto length = static_cast<long long>(text.size());
  if (start < 0 || start > length) {
    SetLastError(ERROR_SUCCESS);
    return MatchStatus::kNotMatched;
  }
  long long from = start;
  if (skipOne && from < length) ++from;
  const OnigUChar* str = Bytes(text);
  const OnigUChar* end = str + text.size();
  const OnigUChar* s = str + from;
  // An offset inside a multibyte character moves on to the next character,
  // so that a trail byte is never taken for a character of its own.
  // In a run of stray trail bytes (a note in another code page) the library
  // finds the character's head before the offset, and the adjusted start
  // would lie behind it: a forward search must never begin before it.
  if (s < end) {
    const OnigUChar* head = onigenc_get_right_adjust_char_head(compiled_->encoding, str, s);
    if (head > s) s = head;
  }
  SearchWatch watch;
  watch.cancel = CancelFlag();
  return compiled_->Search(str, end, s, watch, matchStart_, matchEnd_);
}

MatchStatus SearchEngine::FindBackward(std::string_view text, int start, bool skipOne) {
  if (!compiled_) {
    SetLastError(ERROR_INVALID_DATA);
    return MatchStatus::kFailed;
  }
  const auto length = static_cast<long long>(text.size());
  long long from = start > length ? length : start;
  if (skipOne) --from;
  if (start < 0 || from < 0) {
    SetLastError(ERROR_SUCCESS);
    return MatchStatus::kNotMatched;
  }
  const OnigUChar* str = Bytes(text);
  const OnigUChar* end = str + text.size();
  const OnigUChar* s = str + from;
  // An offset inside a multibyte character goes back to that character's
  // head.
  if (s < end) s = onigenc_get_left_adjust_char_head(compiled_->encoding, str, s);
  SearchWatch watch;
  watch.cancel = CancelFlag();
  return compiled_->SearchBack(str, end, s, watch, matchStart_, matchEnd_);
}

SearchNoteResult SearchEngine::SearchText(std::string_view text) {
  // Only a yes or no is wanted here: a text without any literal the pattern
  // must begin with cannot match, and the library is spared the scan.
  if (compiled_ && !compiled_->prefilter.MayMatch(text)) return kNoteNotMatched;
  return NoteResult(FindForward(text, 0, false));
}

SearchNoteResult SearchEngine::SearchNote(MemoNote& note) {
  if (findToFileName_) {
    std::string name;
    if (!WideToMultiByte(CP_ACP, GetFileBaseName(note.GetMemoPath()), name)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return kNoteUnreadable;
    }
    return SearchText(name);
  }
  if (note.IsEncrypted() && !includeEncrypted_) return kNoteNotMatched;
  if (typeid(note) == typeid(PlainMemoNote)) {
    // A plain note is its file's bytes as they are: read them straight into
    // the reader's buffer (kept from note to note) and search them there.
    if (!reader_) reader_ = std::make_unique<NoteFileReader>();
    std::string_view text;
    if (!reader_->Read(note.GetFullPath(), text)) return kNoteUnreadable;
    SearchNoteResult result = SearchText(text);
    reader_->Wipe();
    return result;
  }
  SecureBytes bytes;  // wiped when it goes
  if (heldPasswordOnly_) {
    // No dialog, no box, nothing forgotten: the held password opens the
    // note or the note is left out.
    SecureBytes password;
    const auto* crypted = dynamic_cast<const CryptedMemoNote*>(&note);
    if (!crypted || !passwordManager_ || !passwordManager_->CopyHeldPassword(&password) ||
        !crypted->ReadWithPassword(password, bytes)) {
      SetLastError(ERROR_SUCCESS);
      return kNoteNotMatched;
    }
  } else {
    // A password asked for during the search names the note it is for.
    const PasswordSubject subject(note.GetMemoPath());
    bool read = note.GetMemoBodyA(passwordManager_, bytes);
    // A password that proved wrong is asked for again at this same note
    // (the dialog says it was wrong) until one opens it, and the search
    // goes on in it, or until the user cancels the dialog, which ends the
    // search here as a Cancel at the first request does.
    while (!read && passwordManager_ && passwordManager_->AsksAgainAfter(GetLastError())) {
      if (const std::atomic<bool>* cancel = CancelFlag(); cancel && cancel->load(std::memory_order_relaxed)) {
        SetLastError(ERROR_CANCELLED);
        return kNoteCancelled;
      }
      read = note.GetMemoBodyA(passwordManager_, bytes);
    }
    if (!read) return kNoteUnreadable;
  }
  return SearchText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SearchEngine::BeginNoteBatch() {
  if (!reader_) reader_ = std::make_unique<NoteFileReader>();
  reader_->KeepFolders();
}

void SearchEngine::EndNoteBatch() {
  if (reader_) reader_->ReleaseFolder();
}

std::unique_ptr<SearchEngine> SearchEngine::Clone() const {
  if (!compiled_) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto copy = std::make_unique<SearchEngine>();
  copy->Init(includeEncrypted_, findToFileName_, passwordManager_);
  copy->heldPasswordOnly_ = heldPasswordOnly_;
  std::u16string wide;
  if (!MultiByteToWide(CP_ACP, pattern_, wide)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::string errorText;
  if (!copy->Prepare(wide, caseSensitive_, errorText)) return nullptr;
  return copy;
}
