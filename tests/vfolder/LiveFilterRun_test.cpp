// The live filter's words and literal patterns: a typed word matches where
// it is written, whatever signs it holds, and nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/SearchEngine.h"
#include "vfolder/LiveFilterRun.h"

// Splits typed filter text into words, turns a word into a pattern for itself, and runs that
// pattern through a fresh SearchEngine to see where it matches. The last test starts a run from
// text that holds no word.
TEST(LiveFilterRun, WordsAreThePiecesBetweenWhiteSpace) {
  using Words = std::vector<std::u16string>;
  EXPECT_EQ(LiveFilterRun::Words(u""), Words{});
  EXPECT_EQ(LiveFilterRun::Words(u"  \t "), Words{});
  EXPECT_EQ(LiveFilterRun::Words(u" plan  Budget\t(a+b) "), (Words{u"plan", u"Budget", u"(a+b)"}));
  // U+3000, the ideographic space, separates words just as a blank does.
  EXPECT_EQ(LiveFilterRun::Words(u"caf\u00e9\u3000x"), (Words{u"caf\u00e9", u"x"}));
}

TEST(LiveFilterRun, LiteralPatternsMatchWhatIsWritten) {
  struct Case {
    std::u16string word;
    std::string text;
    bool matches;
  };
  // Most signs come with a second text that the raw word would match as a regular expression: a+b
  // would match aab, and 1.5 would match 105.
  const Case cases[] = {
      {u"a+b", "x a+b y", true},     {u"a+b", "aab", false},
      {u"(x)", "f(x) = 1", true},    {u"(x)", "x", false},
      {u"1.5", "v1.5", true},        {u"1.5", "105", false},
      {u"\\d", "path\\dir", true},   {u"\\d", "7", false},
      {u"[ab]", "see [ab]", true},   {u"[ab]", "a", false},
      {u"^top$", "a ^top$ b", true}, {u"^top$", "top", false},
      {u"PLAN", "the plan", true},   {u"under_score", "under_score", true},
      {u"?", "why?", true},          {u"?", "why", false},
  };
  for (const Case& c : cases) {
    SearchEngine engine;
    engine.Init(false, false, nullptr);
    std::string error;
    ASSERT_TRUE(engine.Prepare(LiveFilterRun::LiteralPattern(c.word), false, error))
        << std::string(c.word.begin(), c.word.end());
    EXPECT_EQ(engine.SearchText(c.text) == kNoteMatched, c.matches)
        << std::string(c.word.begin(), c.word.end()) << " in " << c.text;
  }
}

TEST(LiveFilterRun, NoWordNoChain) {
  LiveFilterRun run;
  // Blank text makes Init fail, and the reason is left in the last error.
  EXPECT_FALSE(run.Init(u"   ", false, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}
