// FILETIME (100-ns units since 1601-01-01 UTC), the calendar, the local
// time of the host's time zone, the tick count and the test clock.
#include <time.h>

#include <mutex>

#include "platform/PlatformInternal.h"
#include "platform/Win32.h"

namespace {

constexpr FILETIME kUnitsPerSecond = 10'000'000;
constexpr long long kSecondsFrom1601To1970 = 11'644'473'600LL;
constexpr long long kDaysFrom1601To1970 = 134'774;
// The largest FILETIME the device converts (year 30827).
constexpr FILETIME kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

std::mutex gClockMutex;
std::function<FILETIME()> gTestClock;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long* y, unsigned* m, unsigned* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long long>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::function<FILETIME()> TestClock() {
  std::lock_guard<std::mutex> lock(gClockMutex);
  return gTestClock;
}

}  // namespace

namespace platform {

FILETIME UnixToFileTime(long long seconds, long nanoseconds) {
  const long long since1601 = seconds + kSecondsFrom1601To1970;
  if (since1601 < 0) return 0;
  return static_cast<FILETIME>(since1601) * kUnitsPerSecond +
         static_cast<FILETIME>(nanoseconds / 100);
}

}  // namespace platform

void SetClockForTesting(std::function<FILETIME()> clock) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  gTestClock = std::move(clock);
}

FILETIME GetSystemTimeAsFileTime() {
  if (auto clock = TestClock()) return clock();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return platform::UnixToFileTime(now.tv_sec, now.tv_nsec);
}

bool FileTimeToSystemTime(FILETIME ft, SYSTEMTIME* st) {
  if (!st || ft > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto seconds = static_cast<long long>(ft / kUnitsPerSecond);
  const long long days = seconds / 86400;
  const long long rest = seconds % 86400;
  long long y;
  unsigned m, d;
  CivilFromDays(days - kDaysFrom1601To1970, &y, &m, &d);
  st->wYear = static_cast<std::uint16_t>(y);
  st->wMonth = static_cast<std::uint16_t>(m);
  st->wDay = static_cast<std::uint16_t>(d);
  // 1601-01-01 was a Monday.
  st->wDayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);
  st->wHour = static_cast<std::uint16_t>(rest / 3600);
  st->wMinute = static_cast<std::uint16_t>(rest / 60 % 60);
  st->wSecond = static_cast<std::uint16_t>(rest % 60);
  st->wMilliseconds = static_cast<std::uint16_t>(ft % kUnitsPerSecond / 10'000);
  return true;
}

// The day of the week is ignored, as on the device; any other field out of
// range is ERROR_INVALID_PARAMETER.
bool SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (!st || !ft || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const long long days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysFrom1601To1970;
  const long long seconds = days * 86400 + st->wHour * 3600LL + st->wMinute * 60LL + st->wSecond;
  *ft = static_cast<FILETIME>(seconds) * kUnitsPerSecond +
        static_cast<FILETIME>(st->wMilliseconds) * 10'000;
  return true;
}

// The offset of the host's time zone at that moment, from localtime_r.
bool FileTimeToLocalFileTime(FILETIME ft, FILETIME* local) {
  if (!local || ft > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const time_t seconds =
      static_cast<time_t>(static_cast<long long>(ft / kUnitsPerSecond) - kSecondsFrom1601To1970);
  // tzset: localtime_r alone need not notice a changed TZ.
  tzset();
  tm parts{};
  long offset = 0;
  if (localtime_r(&seconds, &parts)) offset = parts.tm_gmtoff;
  const long long shifted =
      static_cast<long long>(ft) + offset * static_cast<long long>(kUnitsPerSecond);
  *local = shifted < 0 ? 0 : static_cast<FILETIME>(shifted);
  return true;
}

// The clock's time (or a test clock's) is always in the range these
// conversions take, so they cannot fail here.
void GetSystemTime(SYSTEMTIME* st) { (void)FileTimeToSystemTime(GetSystemTimeAsFileTime(), st); }

void GetLocalTime(SYSTEMTIME* st) {
  FILETIME local = 0;
  (void)FileTimeToLocalFileTime(GetSystemTimeAsFileTime(), &local);
  (void)FileTimeToSystemTime(local, st);
}

// Milliseconds since boot, wrapping after 49.7 days as on the device. While
// a test clock is set the count follows that clock instead, so idle
// time-outs measured with the tick count can be driven by tests.
DWORD GetTickCount() {
  if (auto clock = TestClock()) return static_cast<DWORD>(clock() / 10'000);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000 +
                            static_cast<unsigned long long>(now.tv_nsec) / 1'000'000);
}
