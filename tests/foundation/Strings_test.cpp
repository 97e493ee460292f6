/*
 * Runs the string helpers over literal inputs and compares the results: cutting names and paths,
 * converting between UTF-8, code pages and UTF-16, comparing without case, parsing and formatting
 * numbers. Most tests loop over a local case table and add the input or a case name to the failure
 * message, so one run shows which rows broke. The code page tests depend on state set through
 * SetACPForTesting: they choose a page before converting and finish by setting 0. The strict
 * decoder's test also relies on the last-error value, which it clears before each call.
 */
#include "foundation/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---------------------------------------------------------------- names and paths

struct CutCase {
  // Both strings end at their first NUL, so an input with a NUL inside needs a std::u16string of
  // explicit length, as the FilterFileName test builds.
  const char16_t* input;
  const char16_t* expected;
};

// The digit run may be empty, so "Plan()" is cut too. Only one suffix goes per call: "a(1)(2)"
// keeps "(1)". A name that is nothing but a suffix becomes empty.
TEST(CutNumberSuffix, CutsOnlyAParenthesisedDigitRunAtTheEnd) {
  const CutCase cases[] = {
      {u"Plan(12)", u"Plan"},
      {u"Plan()", u"Plan"},
      {u"Plan(1a)", u"Plan(1a)"},
      {u"Plan 12)", u"Plan 12)"},
      {u"Plan(12) x", u"Plan(12) x"},
      {u"(3)", u""},
      {u"a(1)(2)", u"a(1)"},
      {u")", u")"},
      {u"", u""},
      {u"Plan(12", u"Plan(12"},
  };
  for (const auto& c : cases) {
    std::u16string s = c.input;
    CutNumberSuffix(s);
    EXPECT_EQ(s, c.expected) << ToUtf8(c.input);
    // The measuring variant has to agree with the cutting one on every row; for "Plan(12)" both
    // arrive at 4 characters.
    EXPECT_EQ(LengthWithoutNumberSuffix(c.input), std::u16string_view(c.expected).size())
        << ToUtf8(c.input);
  }
}

// Length decides: "a.txt" has five characters and keeps one, while ".txt" has exactly four and
// stays whole, so a cut never empties a name.
TEST(CutExtension, CutsFourCharactersOnlyFromLongerStrings) {
  const CutCase cases[] = {
      {u"a.tx", u"a.tx"}, {u"ab.txt", u"ab"}, {u"a.txt", u"a"}, {u".txt", u".txt"}, {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string s = c.input;
    CutExtension(s);
    EXPECT_EQ(s, c.expected) << ToUtf8(c.input);
  }
}

TEST(GetDirectoryPart, KeepsTheLastBackslash) {
  const CutCase cases[] = {
      {u"a.txt", u""},
      {u"x\\y\\a.txt", u"x\\y\\"},
      {u"\\a.txt", u"\\"},
      {u"x\\y\\", u"x\\y\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDirectoryPart(c.input), c.expected) << ToUtf8(c.input);
}

// The dot in "dir.d" belongs to the folder and must not count as the start of an extension. A path
// ending in a backslash has an empty last segment.
TEST(GetFileBaseName, TakesTheLastSegmentWithoutItsExtension) {
  const CutCase cases[] = {
      {u"x\\y\\plan.txt", u"plan"}, {u"plan", u"plan"}, {u"x\\a.b.chi", u"a.b"},
      {u"dir.d\\name", u"name"},    {u"x\\", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileBaseName(c.input), c.expected) << ToUtf8(c.input);
}

// Characters are dropped, not replaced, so a name made only of excluded ones comes out empty.
// U+00A0 lies just past the C1 range and stays.
TEST(FilterFileName, DropsEveryExcludedCharacter) {
  const CutCase cases[] = {
      {u"a\\b/c:d,e;f*g?h<i>j\"k\tl", u"abcdefghijkl"},
      {u"\\/:,;*?<>\"\t", u""},
      {u"Plain name (1).", u"Plain name (1)."},
      {u"", u""},
      // Control characters: ESC, BEL, DEL, NUL, CR, LF, NEL and the C1 range.
      {u"a\x1B[31mred\x07", u"a[31mred"},
      {u"x\x7Fy\r\n\x85z", u"xyz"},
      {u"\x80\x9F\xA0\u00E9", u"\xA0\u00E9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterFileName(c.input), c.expected) << ToUtf8(c.input);
  // The explicit length 3 carries the NUL into the call; as a plain literal the input would end
  // after "a".
  EXPECT_EQ(FilterFileName(std::u16string(u"a\0b", 3)), u"ab");
}

TEST(TrimAndStrip, RemoveOnlyTheirOwnCharacterAtTheEnd) {
  // The tab stops the trimming: the two spaces after it go, while the space before it and the
  // leading one stay.
  std::u16string s = u" a b \t  ";
  TrimTrailingSpaces(s);
  EXPECT_EQ(s, u" a b \t");
  s = u"\\x\\y\\\\";
  StripTrailingBackslashes(s);
  EXPECT_EQ(s, u"\\x\\y");
  EXPECT_EQ(FindFirstBackslash(u"ab\\c\\"), 2u);
  EXPECT_EQ(FindFirstBackslash(u"abc"), std::u16string_view::npos);
}

// ---------------------------------------------------------------- UTF-8

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool ok;
  // Compared only when ok is true; a rejected input must give an empty output.
  std::u16string expected;
};

// One bad sequence rejects the whole input: "ab" followed by a lone C3 does not yield "ab". F4 90
// 80 80 would decode to 0x110000, one past the highest code point.
TEST(ConvertUtf8ToWide, DecodesOneToFourByteFormsAndRejectsTheRest) {
  const Utf8Case cases[] = {
      {"ascii", "Nerlo", true, u"Nerlo"},
      {"e acute", "caf\xC3\xA9", true, u"caf\u00E9"},
      {"hiragana a", "\xE3\x81\x82", true, u"\u3042"},
      {"empty", "", true, u""},
      {"lone continuation", "a\x80", false, u""},
      // A four-byte form is one character outside the BMP: a surrogate pair.
      {"four-byte form", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"four-byte above U+10FFFF", "\xF4\x90\x80\x80", false, u""},
      {"four-byte cut short", "\xF0\x9F\x98", false, u""},
      {"two-byte cut short", "ab\xC3", false, u""},
      {"three-byte cut short", "\xE3\x81", false, u""},
      {"three-byte with bad third",
       "\xE3\x81"
       "a",
       false, u""},
      // The step rule has no overlong check: C0 80 is one unit 0.
      {"overlong nul", std::string("\xC0\x80", 2), true, std::u16string(1, u'\0')},
  };
  for (const auto& c : cases) {
    // The old content shows whether a failed call really clears its output.
    std::u16string out = u"stale";
    // Cleared so that an error left by an earlier row cannot pass for this one's.
    SetLastError(0);
    bool ok = ConvertUtf8ToWide(c.bytes, out);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(out, c.expected) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.name;
    }
  }
}

TEST(Utf8RoundTrip, KeepsSupplementaryCharactersAndCarriesBrokenBytes) {
  std::u16string text = u"a\u00E9\u3042\U0001F600";
  EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // A lone high surrogate stands for no byte, so it becomes U+FFFD and does not survive a round
  // trip.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  // Bytes that are not UTF-8 travel as U+DC80 + byte and go back unchanged.
  EXPECT_EQ(FromUtf8("a\x80z"), u"a\xDC80z");
  // A sequence cut short is carried byte by byte: E3 becomes 0xDC00 + 0xE3 = 0xDCE3, and 81
  // becomes 0xDC81.
  EXPECT_EQ(FromUtf8("\xE3\x81z"), u"\xDCE3\xDC81z");
  // ConvertUtf8ToWide accepts these same two bytes as one unit 0, so the two decoders are not
  // interchangeable.
  EXPECT_EQ(FromUtf8("\xC0\x80"), u"\xDCC0\xDC80");  // overlong
  for (std::string_view bytes : {"a\x80z", "\xE3\x81z", "\xC0\x80", "\xFF\xFE"}) {
    EXPECT_EQ(ToUtf8(FromUtf8(bytes)), bytes);
  }
}

TEST(CodePageConversion, UsesThePageInForce) {
  SetACPForTesting(CP_UTF8);
  EXPECT_EQ(ConvertToWide("caf\xC3\xA9"), u"caf\u00E9");
  EXPECT_EQ(ConvertToMultiByte(u"caf\u00E9"), "caf\xC3\xA9");
  // The counts leave out a terminator: four UTF-16 units, but five bytes, because the accented
  // letter takes two in UTF-8.
  EXPECT_EQ(CountWideChars("caf\xC3\xA9"), 4u);
  EXPECT_EQ(CountMultiByteBytes(u"caf\u00E9"), 5u);
  SetACPForTesting(1252);
  EXPECT_EQ(ConvertToWide("caf\xE9"), u"caf\u00E9");
  EXPECT_EQ(ConvertToMultiByte(u"caf\u00E9"), "caf\xE9");
  // Keeps page 1252 from staying in force for tests that run later in the same process.
  SetACPForTesting(0);
}

// Decoding into and encoding from a wiped buffer give what the plain
// conversions give, on the UTF-8 page (done in place) and on another.
TEST(CodePageConversion, IntoAndFromAWipedBufferAsWithStrings) {
  struct Case {
    UINT page;
    // A view with its own length, since one row holds NULs; its length of 10 takes in the
    // literal's closing NUL as well.
    std::string_view bytes;
  };
  const Case cases[] = {{CP_UTF8, ""},
                        {CP_UTF8, "plain\r\nlines"},
                        {CP_UTF8, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                        {CP_UTF8, "a\x80z\xE3\x81"},
                        {CP_UTF8, std::string_view("nul\0in it", 10)},
                        {1252, "caf\xE9"}};
  for (const Case& c : cases) {
    SetACPForTesting(c.page);
    SecureText text;
    ASSERT_TRUE(ConvertToWide(c.bytes, text)) << c.bytes;
    EXPECT_EQ(std::u16string(text.view()), ConvertToWide(c.bytes)) << c.bytes;
    // And back: the bytes again, as the plain conversion gives them.
    SecureBytes bytes;
    ASSERT_TRUE(ConvertToMultiByte(text.view(), bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
              ConvertToMultiByte(text.view()));
    // This holds for the row with broken UTF-8 too: the page conversion carries such bytes through
    // instead of rejecting them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), c.bytes);
  }
  SetACPForTesting(0);
}

// ---------------------------------------------------------------- comparison and numbers

TEST(WcsICmp, FoldsAsciiLettersOnly) {
  EXPECT_EQ(WcsICmp(u"Plan.TXT", u"plan.txt"), 0);
  EXPECT_LT(WcsICmp(u"abc", u"ABD"), 0);
  EXPECT_GT(WcsICmp(u"b", u"A"), 0);
  // A string that is a prefix of the other sorts first.
  EXPECT_LT(WcsICmp(u"ab", u"abc"), 0);
  EXPECT_GT(WcsICmp(u"abc", u"AB"), 0);
  // Letters fold to lower case, so "_" (0x5F) sorts before "A" and after "Z"
  // would be wrong: upper-case folding would put it the other way round.
  EXPECT_LT(WcsICmp(u"_", u"A"), 0);
  EXPECT_GT(WcsICmp(u"Z", u"_"), 0);
  // Runs of equal characters are skipped: what follows them still counts,
  // a case difference inside a run included.
  EXPECT_EQ(WcsICmp(u"Note 000123 Plan", u"Note 000123 PLAN"), 0);
  EXPECT_LT(WcsICmp(u"Note 000123", u"note 000124"), 0);
  EXPECT_GT(WcsICmp(u"Note 0001b3", u"NOTE 0001A3"), 0);
  EXPECT_LT(WcsICmp(u"Note 000123", u"Note 000123 "), 0);
  EXPECT_FALSE(EqualsNoCase(u"\u00C9", u"\u00E9"));
  EXPECT_TRUE(EndsWithNoCase(u"a.CHS", u".chs"));
  EXPECT_FALSE(EndsWith(u"a.CHS", u".chs"));
  // A suffix longer than the text is simply no match.
  EXPECT_FALSE(EndsWithNoCase(u"hs", u".chs"));
}

TEST(WToL, ParsesLikeTheCLibrary) {
  struct {
    const char16_t* s;
    // Results are clamped to the 32-bit limits even where long is wider, as the rows with
    // 99999999999 show.
    long v;
  } cases[] = {
      {u"42", 42},
      {u"  -17x", -17},
      {u"+8", 8},
      {u"abc", 0},
      {u"", 0},
      {u"\t 12 34", 12},
      {u"- 5", 0},
      {u"2147483647", 2147483647},
      {u"99999999999", 2147483647},
      {u"-99999999999", -2147483647L - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WToL(c.s), c.v) << ToUtf8(c.s);
  EXPECT_EQ(ToU16(-120), u"-120");
  EXPECT_EQ(ToU16(0), u"0");
}

TEST(FormatW, FormatsTheMessageConversions) {
  EXPECT_EQ(FormatW(u"%04d", {7}), u"0007");
  EXPECT_EQ(FormatW(u"%4d|", {7}), u"   7|");
  EXPECT_EQ(FormatW(u"%-4d|", {7}), u"7   |");
  // The width includes the sign, so the zeros go between it and the digit.
  EXPECT_EQ(FormatW(u"%03d", {-5}), u"-05");
  EXPECT_EQ(FormatW(u"%08X", {0x24000002u}), u"24000002");
  // Integers are read as 32 bits: -1 gives eight f digits here and 4294967295 with %u.
  EXPECT_EQ(FormatW(u"%x", {-1}), u"ffffffff");
  EXPECT_EQ(FormatW(u"%u", {-1}), u"4294967295");
  EXPECT_EQ(FormatW(u"%d", {0x24000003u}), u"603979779");
  EXPECT_EQ(FormatW(u"%s%03d", {u"Grep result", 1}), u"Grep result001");
  EXPECT_EQ(FormatW(u"Error %d: %s.", {5, u"denied"}), u"Error 5: denied.");
  EXPECT_EQ(FormatW(u"100%% %c", {u'x'}), u"100% x");
  EXPECT_EQ(FormatW(u"%ld/%lu", {3, 4}), u"3/4");
  // A missing argument formats as nothing; an unknown conversion stays.
  EXPECT_EQ(FormatW(u"[%d][%s]", {}), u"[][]");
  EXPECT_EQ(FormatW(u"%q %", {1}), u"%q %");
}

}  // namespace
