/*
 * Splits the typed text into words, builds a search chain from their patterns and walks it from
 * the folder source to the collector. Init must succeed before Run, and TakeItems then empties the
 * collector. collector_ is a bare pointer into the chain that head_ owns, so the two are set and
 * dropped together. The cancel flag is never lowered again, so a cancelled object stays cancelled.
 */
#include "vfolder/LiveFilterRun.h"

#include <algorithm>

#include "platform/Win32.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFSorter.h"

namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == u'\u00a0' || c == u'\u3000';
}

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

}  // namespace

LiveFilterRun::~LiveFilterRun() = default;

std::vector<std::u16string> LiveFilterRun::Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    // Trailing white space leaves start at the end of the text, and that empty piece is dropped: "
    // ab c " gives "ab" and "c".
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::u16string LiveFilterRun::LiteralPattern(std::u16string_view word) {
  std::u16string pattern;
  pattern.reserve(word.size() * 2);
  for (char16_t c : word) {
    // So "c++" becomes "c\+\+"; characters from 0x80 up go through bare. At worst the result is
    // twice the word, which reserve allows for.
    if (c < 0x80 && !IsWordChar(c)) pattern.push_back(u'\\');
    pattern.push_back(c);
  }
  return pattern;
}

bool LiveFilterRun::Init(std::u16string_view text, bool includeEncrypted,
                         PasswordManager* passwordManager) {
  // The old chain goes first, so that after a failed Init there is none left and Run answers
  // ERROR_INVALID_DATA.
  head_.reset();
  collector_ = nullptr;
  text_.assign(text);
  includeEncrypted_ = includeEncrypted;
  // Every word must match, so their order changes nothing but the work: the
  // longest word, likely the rarest, goes first, and the stages after it
  // read only the notes it let through.
  std::vector<std::u16string> words = Words(text);
  std::stable_sort(words.begin(), words.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  std::vector<std::u16string> patterns;
  for (const std::u16string& word : words) patterns.push_back(LiteralPattern(word));
  if (patterns.empty()) {
    SetLastError(ERROR_NO_DATA);
    return false;
  }
  VFCollector* collector = nullptr;
  VFChainPtr head = VFManager::MakeSearchChain(u"", patterns, false, includeEncrypted, false,
                                               false, passwordManager, collector);
  if (!head) return false;
  // A sorter goes in before the collector; the pattern stages read with the
  // held password only and pass over what they cannot read.
  VFStream* last = head.get();
  while (last->GetNext() && last->GetNext() != collector) {
    last = last->GetNext();
    if (auto* pattern = dynamic_cast<VFPatternFilter*>(last)) {
      pattern->SetHeldPasswordOnly(true);
      pattern->SetUnsearchableHandler([](const MemoNote&, DWORD) { return true; });
    }
  }
  auto* sorter = new VFSorter;
  // Until it is linked in, the sorter belongs to no chain and has to be deleted by hand on
  // failure.
  if (!sorter->Init(kSortFileNameAsc)) {
    delete sorter;
    return false;
  }
  last->SetNext(sorter);
  sorter->SetNext(collector);
  head_ = std::move(head);
  collector_ = collector;
  return true;
}

bool LiveFilterRun::Run() {
  if (!head_ || !collector_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  auto* source = static_cast<VFFolderSource*>(head_.get());
  source->SetCancelFlag(&cancel_);
  const bool ran = head_->Reset() && source->Run() && head_->Finish();
  // Read before the flag is taken back and the collector cleared, as either call might change the
  // last error.
  const DWORD error = ran ? ERROR_SUCCESS : GetLastError();
  source->SetCancelFlag(nullptr);
  if (!ran) collector_->Clear();
  SetLastError(cancel_.load() ? ERROR_CANCELLED : error);
  return ran && !cancel_.load();
}

std::vector<VFNoteItemPtr> LiveFilterRun::TakeItems() {
  std::vector<VFNoteItemPtr> items;
  if (collector_) {
    items = std::move(collector_->Items());
    // A moved-from vector has no promised content, so it is cleared; a second call then gives an
    // empty list.
    collector_->Clear();
  }
  return items;
}
