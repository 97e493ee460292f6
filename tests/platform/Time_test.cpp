/*
 * Checks the conversions between SYSTEMTIME and FILETIME and the replaceable clock behind the time
 * functions. A FILETIME is a single integer here, counting steps of 100 ns from the start of 1601,
 * and SYSTEMTIME lists the weekday between month and day. With a test clock installed, system,
 * local and tick time follow it, until a null clock brings back the host's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

struct DateCase {
  SYSTEMTIME time;
  FILETIME expected;
};

// Known points of the FILETIME scale, both ways.
TEST(FileTime, KnownDatesConvertBothWays) {
  // The third value is built from the offset of 1970, 951827696 seconds of 10,000,000 steps each
  // and 789 ms of 10,000 steps each.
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

class ClockTest : public TempDirTest {};

TEST_F(ClockTest, TestClockDrivesSystemLocalAndTickTime) {
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  // POSIX reverses the sign: JST-9 is nine hours ahead of UTC, so Friday 22:30 becomes Saturday
  // 07:30 local time.
  setenv("TZ", "JST-9", 1);
  // 2024-03-01 22:30:15.250 UTC.
  SYSTEMTIME utc{2024, 3, 5, 1, 22, 30, 15, 250};
  FILETIME now = 0;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &now));
  // The lambda reads `now` by reference, so adding to it later moves the clock: 61 s is 61,000
  // ticks.
  SetClockForTesting([&] { return now; });

  EXPECT_EQ(GetSystemTimeAsFileTime(), now);
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wHour, 22);
  EXPECT_EQ(st.wDay, 1);
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wDayOfWeek, 6);
  EXPECT_EQ(st.wHour, 7);
  EXPECT_EQ(st.wMinute, 30);
  EXPECT_EQ(st.wMilliseconds, 250);

  const DWORD tick = GetTickCount();
  now += 61ull * 10'000'000;
  EXPECT_EQ(GetTickCount() - tick, 61'000u);

  SetClockForTesting(nullptr);
  EXPECT_NE(GetSystemTimeAsFileTime(), now);  // the host clock again
  if (oldTz) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(FileTime, OutOfRangeFieldsAreRefused) {
  // One field is out of range in each: year, leap day, month, day, hour, milliseconds.
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
      {2024, 1, 0, 0, 0, 0, 0, 0},   {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft = 0;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  SYSTEMTIME leap{2024, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft = 0;
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

}  // namespace
