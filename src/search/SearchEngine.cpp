#include "search/SearchEngine.h"

#include <oniguruma.h>

#include "foundation/SecureBuffer.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "search/LiteralPrefilter.h"
#include "search/NoteFileReader.h"
#include "search/OnigCodePage.h"
#include "store/MemoNote.h"
#include "store/PlainMemoNote.h"

#include <typeinfo>

namespace {

constexpr char kNotEnoughMemory[] = "Not enough memory";

const OnigUChar* Bytes(std::string_view text) {
  // An empty view may carry no pointer; the library wants a real one.
  static const OnigUChar kEmpty[1] = {0};
  return text.data() ? reinterpret_cast<const OnigUChar*>(text.data()) : kEmpty;
}

}  // namespace

struct SearchEngine::Compiled {
  OnigRegex regex = nullptr;
  OnigRegion* region = nullptr;
  OnigEncoding encoding = nullptr;
  LiteralPrefilter prefilter;

  Compiled() = default;
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  ~Compiled() {
    if (region) onig_region_free(region, 1);
    if (regex) onig_free(regex);
  }

  // Runs one forward search; stores the whole match's offsets.
  bool Search(const OnigUChar* str, const OnigUChar* end, const OnigUChar* start, int& matchStart,
              int& matchEnd) {
    int r = onig_search(regex, str, end, start, end, region, ONIG_OPTION_NONE);
    if (r < 0) return false;  // ONIG_MISMATCH, or a retry limit reached
    matchStart = region->beg[0];
    matchEnd = region->end[0];
    return true;
  }

  // Tries each character head from `start` down to the beginning of the
  // text and stops at the first that begins a match. The library's own
  // backward search is not used: for patterns it reduces to a literal
  // string it passes over matches whose literal part reaches beyond the
  // start offset (the match beginning at the start itself among them).
  bool SearchBack(const OnigUChar* str, const OnigUChar* end, const OnigUChar* start,
                  int& matchStart, int& matchEnd) {
    const OnigUChar* s = start;
    for (;;) {
      int r = onig_match(regex, str, end, s, region, ONIG_OPTION_NONE);
      if (r >= 0) {
        matchStart = region->beg[0];
        matchEnd = region->end[0];
        return true;
      }
      if (r != ONIG_MISMATCH || s <= str) return false;
      s = onigenc_get_prev_char_head(encoding, str, s);
      if (!s) return false;
    }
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
  if (!WideToMultiByte(CP_ACP, pattern, converted)) {
    compiled_.reset();
    pattern_.clear();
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

  // Only the 26 ASCII letters fold: IGNORECASE_IS_ASCII keeps the library
  // from folding accented, Cyrillic or full-width letters (and from the
  // Unicode multi-character folds such as the Kelvin sign to k).
  OnigOptionType options = ONIG_OPTION_NONE;
  if (!caseSensitive) options |= ONIG_OPTION_IGNORECASE | ONIG_OPTION_IGNORECASE_IS_ASCII;

  OnigErrorInfo errorInfo{};
  const OnigUChar* begin = Bytes(pattern_);
  int r = onig_new(&compiled->regex, begin, begin + pattern_.size(), options, compiled->encoding,
                   ONIG_SYNTAX_RUBY, &errorInfo);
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

bool SearchEngine::SearchForward(std::string_view text, int start, bool skipOne) {
  if (!compiled_) return false;
  const auto length = static_cast<long long>(text.size());
  if (start < 0 || start > length) return false;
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
  return compiled_->Search(str, end, s, matchStart_, matchEnd_);
}

bool SearchEngine::SearchBackward(std::string_view text, int start, bool skipOne) {
  if (!compiled_) return false;
  const auto length = static_cast<long long>(text.size());
  if (start < 0) return false;
  long long from = start > length ? length : start;
  if (skipOne) --from;
  if (from < 0) return false;
  const OnigUChar* str = Bytes(text);
  const OnigUChar* end = str + text.size();
  const OnigUChar* s = str + from;
  // An offset inside a multibyte character goes back to that character's
  // head.
  if (s < end) s = onigenc_get_left_adjust_char_head(compiled_->encoding, str, s);
  return compiled_->SearchBack(str, end, s, matchStart_, matchEnd_);
}

SearchNoteResult SearchEngine::SearchText(std::string_view text) {
  // Only a yes or no is wanted here: a text without any literal the pattern
  // must begin with cannot match, and the library is spared the scan.
  if (compiled_ && !compiled_->prefilter.MayMatch(text)) return kNoteNotMatched;
  return SearchForward(text, 0, false) ? kNoteMatched : kNoteNotMatched;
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
  if (!note.GetMemoBodyA(passwordManager_, bytes)) return kNoteUnreadable;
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
  std::u16string wide;
  if (!MultiByteToWide(CP_ACP, pattern_, wide)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::string errorText;
  if (!copy->Prepare(wide, caseSensitive_, errorText)) return nullptr;
  return copy;
}
