#include <gtest/gtest.h>

#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

struct DateCase {
  SYSTEMTIME time;
  FILETIME expected;
};

// Known points of the FILETIME scale, both ways.
TEST(FileTime, KnownDatesConvertBothWays) {
  const DateCase cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789},
       116444736000000000ull + 951827696ull * 10'000'000 + 789ull * 10'000},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st = c.time;
    st.wDayOfWeek = 0;  // ignored on the way in
    FILETIME ft = 0;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(ft, c.expected);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(ft, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
  }
}

}  // namespace
