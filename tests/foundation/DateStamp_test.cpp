// Every date-stamp code over one fixed time and a few folders.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/DateStamp.h"

namespace {

// Tuesday 3 February 2004, 09:05:07.
SYSTEMTIME Morning() {
  // The day, month, hour, minute and second have one digit each, so missing zero padding shows.
  // The weekday is set by hand because the formatter takes it from this field and does not work it
  // out from the date.
  SYSTEMTIME t;
  t.wYear = 2004;
  t.wMonth = 2;
  t.wDay = 3;
  t.wDayOfWeek = 2;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 7;
  return t;
}

struct FormatCase {
  const char* name;
  std::u16string_view format;
  std::u16string_view folder;
  // Replaces the hour of Morning(), for the codes that depend on it.
  int hour;
  std::u16string_view expected;
};

const FormatCase kFormatCases[] = {
    {"default 1", u"%y/%M/%d", u"", 9, u"2004/02/03"},
    {"default 2", u"%h:%m:%s", u"", 9, u"09:05:07"},
    {"%Y", u"%Y", u"", 9, u"04"},
    {"%b", u"%b", u"", 9, u"Feb"},
    {"%D", u"%D", u"", 9, u"3"},
    {"%W", u"%W", u"", 9, u"Tue"},
    {"%w", u"%w", u"", 9, u"火"},
    {"%H at 9", u"%H", u"", 9, u"09"},
    {"%H at 12", u"%H", u"", 12, u"00"},
    {"%I at 12", u"%I", u"", 12, u"12"},
    {"%I at 0", u"%I", u"", 0, u"12"},
    {"%I at 23", u"%I", u"", 23, u"11"},
    {"%a AM", u"%a", u"", 11, u"AM"},
    {"%a PM", u"%a", u"", 12, u"PM"},
    {"%n", u"a%nb", u"", 9, u"a\r\nb"},
    {"%%", u"100%%", u"", 9, u"100%%"},
    {"unknown", u"%q", u"", 9, u"%q"},
    {"trailing %", u"abc%", u"", 9, u"abc%"},
    {"plain text", u"Date: %d.", u"", 9, u"Date: 03."},
    {"root %f", u"%f", u"", 9, u"\\"},
    {"root %F1", u"%F1", u"", 9, u"\\"},
    {"%F2", u"%F2", u"Work\\Ideas\\Old", 9, u"\\Ideas\\Old"},
    {"%F1", u"%F1", u"Work\\Ideas\\Old", 9, u"\\Old"},
    {"%F5", u"%F5", u"Work\\Ideas\\Old", 9, u"\\Work\\Ideas\\Old"},
    {"%F", u"%F", u"Work\\Ideas\\Old", 9, u"\\Work\\Ideas\\Old"},
    {"%f1", u"%f1", u"Work\\Ideas\\Old", 9, u"\\Work"},
    {"%f2", u"%f2", u"Work\\Ideas\\Old", 9, u"\\Work\\Ideas"},
    {"%f9", u"%f9", u"Work\\Ideas", 9, u"\\Work\\Ideas"},
    {"%f0", u"%f0x", u"Work\\Ideas", 9, u"\\Work\\Ideasx"},
    {"digit belongs to code", u"%F12", u"A\\B", 9, u"\\B2"},
    {"mixed", u"[%f1] %y-%M-%d %W %h:%m", u"Work", 14, u"[\\Work] 2004-02-03 Tue 14:05"},
};

// Test names from the case names: "%" is "pct", other signs "_".
std::string CaseName(const char* name) {
  // "%F2" becomes "pctF2" and "%%" becomes "pctpct". Spelling out the sign keeps such names
  // readable and distinct, as GoogleTest requires unique names.
  std::string out;
  for (const char* p = name; *p; ++p) {
    if (*p == '%')
      out += "pct";
    else
      out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return out;
}

class DateStampFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateStampFormatTest, FillsTheCodes) {
  const FormatCase& c = GetParam();
  SYSTEMTIME t = Morning();
  t.wHour = static_cast<std::uint16_t>(c.hour);
  std::u16string out;
  // Unknown codes are no failure: the call still succeeds and they are copied as they stand.
  ASSERT_TRUE(FormatDateStamp(out, c.format, c.folder, t));
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, DateStampFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

struct WeekdayCase {
  int day;
  std::u16string_view both;  // "%W %w"
};

// Day 0 is Sunday, as in SYSTEMTIME. The names are compared exactly, including "Thr" for Thursday.
const WeekdayCase kWeekdays[] = {{0, u"Sun 日"}, {1, u"Mon 月"}, {2, u"Tue 火"}, {3, u"Wed 水"},
                                 {4, u"Thr 木"}, {5, u"Fri 金"}, {6, u"Sat 土"}};

class DateStampWeekdayTest : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(DateStampWeekdayTest, EnglishAndJapaneseNamesAndEveryMonth) {
  const WeekdayCase& c = GetParam();
  SYSTEMTIME t = Morning();
  // Only the weekday changes while the date stays 3 February, so the name can come from nowhere
  // but this field.
  t.wDayOfWeek = static_cast<std::uint16_t>(c.day);
  std::u16string out;
  ASSERT_TRUE(FormatDateStamp(out, u"%W %w", u"", t));
  EXPECT_EQ(out, c.both);
  // Every month name, in order.
  std::u16string months;
  // The day of the month stays 3, which is valid in all twelve months. The names are joined into
  // one string, so a wrong name or a wrong order fails the same comparison.
  for (int m = 1; m <= 12; ++m) {
    t.wMonth = static_cast<std::uint16_t>(m);
    ASSERT_TRUE(FormatDateStamp(out, u"%b", u"", t));
    months += out;
  }
  EXPECT_EQ(months, u"JanFebMarAprMayJunJulAugSepOctNovDec");
}

INSTANTIATE_TEST_SUITE_P(Days, DateStampWeekdayTest, ::testing::ValuesIn(kWeekdays),
                         [](const auto& testInfo) { return std::to_string(testInfo.param.day); });

}  // namespace
