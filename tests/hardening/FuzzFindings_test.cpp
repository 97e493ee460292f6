// What the fuzz targets found, each kept as a test of its own (the inputs
// that found them are in fuzz/regressions/).
#include <gtest/gtest.h>

#include <string>

#include "platform/Registry.h"
#include "search/SearchEngine.h"
#include "settings/Property.h"
#include "support/TestSupport.h"

namespace {

using FuzzFindingsTest = TempDirTest;

// "WinSize2" with numbers beyond 32 bits once read as a negative left or top
// edge (the saturated value wrapped on its way into a LONG).
TEST_F(FuzzFindingsTest, HugeWindowEdgesDoNotTurnNegative) {
  struct {
    const char16_t* stored;
    WindowRect rect;
    int split;
  } cases[] = {
      {u"0,0,99999999999,2,3,4,5", {0x7FFFFFFF, 2, 3, 4}, 5},
      {u"0,0,3000000000,4294967295,-99999999999,10,4294967296",
       {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, 10},
       0x7FFFFFFF},
      {u"0,0,-5,-2147483649,100,200,300", {0, 0, 100, 200}, 300},
  };
  for (const auto& c : cases) {
    {
      RegistryKey key;
      ASSERT_TRUE(key.Create(kPropertyKey));
      ASSERT_TRUE(key.SetString(u"WinSize2", c.stored));
      ASSERT_TRUE(key.Flush());
    }
    WindowRect rect;
    int split = 0;
    ASSERT_TRUE(ReadWindowPlacement(&rect, &split));
    EXPECT_EQ(rect.left, c.rect.left);
    EXPECT_EQ(rect.top, c.rect.top);
    EXPECT_EQ(rect.right, c.rect.right);
    EXPECT_EQ(rect.bottom, c.rect.bottom);
    EXPECT_EQ(split, c.split);
  }
}

// In a run of stray UTF-8 trail bytes (a note written in another code page)
// a forward search from an offset inside the run started at the run's
// beginning and found a match before the offset, so "Find next" went
// backwards.
TEST_F(FuzzFindingsTest, ForwardSearchNeverStartsBeforeItsOffset) {
  SetACPForTesting(CP_UTF8);
  const std::string text = "a\xa3\xa3\xa3\xa3\xa3x\xa3y";
  struct {
    const char16_t* pattern;
    int start;
    bool skipOne;
    int matchStart;  // -1: no match
  } cases[] = {
      {u"", 3, false, 3},        {u"", 3, true, 4},
      {u"\u00a3", 0, false, -1},  // the pattern is a whole character, the text has none
      {u"x|y", 2, false, 6},     {u"x|y", 7, false, 8},
      {u"[^a]", 4, false, 4},
  };
  for (const auto& c : cases) {
    SearchEngine engine;
    ASSERT_TRUE(engine.Init(false, false, nullptr));
    std::string error;
    ASSERT_TRUE(engine.Prepare(c.pattern, true, error)) << error;
    const bool found = engine.SearchForward(text, c.start, c.skipOne);
    EXPECT_EQ(found, c.matchStart >= 0) << "start " << c.start;
    if (found) {
      EXPECT_EQ(engine.MatchStart(), c.matchStart) << "start " << c.start;
      EXPECT_GE(engine.MatchStart(), c.start);
    }
  }
  SetACPForTesting(0);
}

}  // namespace
