// Patterns the regular-expression library cannot finish on a note within
// what one note is allowed, with a note text for each. Every layer that
// searches (the engine, the find commands, a virtual folder run, nerlo-cli
// grep) must report them as an error, never as "no match": each note below
// holds text the pattern could match were the search carried through.
#pragma once

#include <string>
#include <vector>

struct RunawayPattern {
  const char* name;
  std::u16string pattern;
  std::string note;  // bytes of a note file
};

inline std::vector<RunawayPattern> RunawayPatterns() {
  return {
      // Exponential backtracking at the first start position; "ab" on the
      // next line would match.
      {"nested", u"(a+)+b", std::string(25, 'a') + "!\r\nab\r\n"},
      // The same through an alternation that can split the run two ways.
      {"alternation", u"(?:a|aa)+c", std::string(40, 'a') + "!\r\nac\r\n"},
  };
}
