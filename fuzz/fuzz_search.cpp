// SearchEngine::Prepare with arbitrary patterns, then forward and backward
// searches over arbitrary note bytes, in UTF-8 and in Shift_JIS (page 932).
// Matches must lie inside the text, start where the search may start, and a
// clone must find what the original finds.
#include <cstring>

#include "FuzzSupport.h"
#include "search/SearchEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t where = data[1];
  data += 2;
  size -= 2;
  // The pattern runs up to the first NUL byte, the note text is the rest.
  const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t patternSize = split ? static_cast<std::size_t>(split - data) : size;
  // Bounded, so that a backtracking pattern cannot run for minutes.
  if (patternSize > 64) return 0;
  const std::u16string pattern = flags & 4 ? fuzz::Utf16FromBytes(data, patternSize)
                                           : fuzz::Latin1FromBytes(data, patternSize);
  std::string text;
  if (split) text.assign(reinterpret_cast<const char*>(split + 1), size - patternSize - 1);
  if (text.size() > 512) text.resize(512);

  SetACPForTesting(flags & 2 ? 932 : CP_UTF8);
  SearchEngine engine;
  (void)engine.Init(false, false, nullptr);
  std::string error;
  if (!engine.Prepare(pattern, flags & 1, error)) {
    fuzz::Check(!error.empty(), "a rejected pattern without a message");
    fuzz::Check(!engine.IsPrepared(), "a rejected pattern left a compiled one");
    SetACPForTesting(0);
    return 0;
  }
  const int length = static_cast<int>(text.size());
  const int starts[] = {0, length, length / 2, where % (length + 1)};
  for (int start : starts) {
    for (bool skip : {false, true}) {
      if (engine.SearchForward(text, start, skip)) {
        fuzz::Check(engine.MatchStart() >= start && engine.MatchStart() <= engine.MatchEnd() &&
                        engine.MatchEnd() <= length,
                    "forward match out of range");
      }
      if (engine.SearchBackward(text, start, skip)) {
        fuzz::Check(engine.MatchStart() >= 0 && engine.MatchStart() <= start &&
                        engine.MatchStart() <= engine.MatchEnd() && engine.MatchEnd() <= length,
                    "backward match out of range");
      }
    }
  }
  const bool found = engine.SearchForward(text, 0, false);
  const int matchStart = engine.MatchStart();
  fuzz::Check((engine.SearchText(text) == kNoteMatched) == found,
              "SearchText and SearchForward disagree");
  std::unique_ptr<SearchEngine> clone = engine.Clone();
  if (clone) {
    fuzz::Check(clone->SearchForward(text, 0, false) == found &&
                    (!found || clone->MatchStart() == matchStart),
                "clone finds something else");
  }
  SetACPForTesting(0);
  return 0;
}
