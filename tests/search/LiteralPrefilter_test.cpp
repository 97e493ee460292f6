// The quick rejection in front of the library: which literals it takes from
// a pattern, and that its finder sees them anywhere in a text.
#include "search/LiteralPrefilter.h"

#include <gtest/gtest.h>

#include "search/OnigCodePage.h"

#include <string>
#include <vector>

namespace {

TEST(LiteralPrefilterTest, LiteralsTakenFromThePattern) {
  const struct {
    std::string pattern;
    bool active;
    std::vector<std::string> literals;
  } cases[] = {
      {"zeppelin|dirigible", true, {"zeppelin", "dirigible"}},
      {"^abc$", true, {"abc"}},
      {"abc*d", true, {"ab"}},
      {"ab{2}", true, {"a"}},
      {"a*", false, {}},
      {"xyzzy[0-9]+plugh", true, {"xyzzy"}},
      {"(a|b)c", false, {}},
      {"[|]ab|c", false, {}},  // a "|" that may be inside a class: not split
      {"a\\|b", true, {"a"}},
      {"ab|", false, {}},
      {".abc", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    LiteralPrefilter filter;
    filter.Build(c.pattern, OnigEncodingForCodePage(65001), false);
    EXPECT_EQ(filter.IsActive(), c.active);
    EXPECT_EQ(filter.Literals(), c.literals);
  }
}

TEST(LiteralPrefilterTest, FindsLiteralsAnywhere) {
  const struct {
    std::string literal;
    std::string text;
    bool ignoreCase;
    bool found;
  } cases[] = {
      {"xyzzy", "xyzzy", false, true},
      {"xyzzy", "..xyzzy", false, true},
      {"xyzzy", "xyzzy..", false, true},
      {"xyzzy", "xyzz", false, false},
      {"xyzzy", "yzzyxyzzx", false, false},
      {"xyzzy", "xyzzxyzzy", false, true},
      {"zab", "zzzab", false, true},
      {"abz", "abzabz", false, true},
      {"Zeta", "a zeta", false, false},
      {"Zeta", "a zeta", true, true},
      {"zeta", "A ZETA", true, true},
      {"zeta", "A ZET", true, false},
      // Without regard to case the rare byte is looked for in both cases;
      // hits of either that fail must not hide a later one.
      {"xyzzy", "xyZzx xyzZx xYzZY", true, true},
      {"zeta", "Zet zeT zEtA", true, true},
      {"zeta", "ZZZ zzz zet", true, false},
      {"zab", "ZZZAB", true, true},
      {"abz", "ABz", true, true},
      {"abz", "ABzABZ", true, true},
      {"abz", "zAB", true, false},
      {"a1b", "xA1B", true, true},  // a rare byte that has no case
      {"a1b", "xA2B", true, false},
      {"a", "", false, false},
      {"a", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal + " in " + c.text);
    LiteralPrefilter filter;
    filter.Build(c.literal, OnigEncodingForCodePage(437), c.ignoreCase);
    ASSERT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.MayMatch(c.text), c.found);
  }
}

}  // namespace
