#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Utf8Codec.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

class CodePagesTest : public TempDirTest {};

struct RoundTrip {
  UINT page;
  std::u16string text;
  std::string bytes;
};

TEST_F(CodePagesTest, TextRoundTripsThroughEachPage) {
  const RoundTrip cases[] = {
      {65001, u"caf\u00E9 \u30E1\u30E2 \U0001F4DD",
       "caf\xC3\xA9 \xE3\x83\xA1\xE3\x83\xA2 \xF0\x9F\x93\x9D"},
      {932, u"\u30E1\u30E2\u5E33 abc \uFF76", "\x83\x81\x83\x82\x92\xA0 abc \xB6"},
      {1252, u"\u00E9t\u00E9 \u20AC5",
       "\xE9t\xE9 \x80"
       "5"},
      {20127, u"plain ASCII", "plain ASCII"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.page);
    std::string bytes;
    ASSERT_TRUE(WideToMultiByte(c.page, c.text, bytes));
    EXPECT_EQ(bytes, c.bytes);
    std::u16string text;
    ASSERT_TRUE(MultiByteToWide(c.page, bytes, text));
    EXPECT_EQ(text, c.text);
    // The same through CP_ACP with the page in force.
    SetACPForTesting(c.page);
    EXPECT_EQ(GetACP(), c.page);
    ASSERT_TRUE(WideToMultiByte(CP_ACP, c.text, bytes));
    EXPECT_EQ(bytes, c.bytes);
    ASSERT_TRUE(MultiByteToWide(CP_ACP, c.bytes, text));
    EXPECT_EQ(text, c.text);
  }
}

// One "?" per character the page cannot hold, a surrogate pair included.
TEST_F(CodePagesTest, CharactersThePageCannotHoldBecomeQuestionMarks) {
  const RoundTrip cases[] = {
      {1252, u"a\u30E1b", "a?b"},
      {1252, u"x\U0001F4DDy", "x?y"},
      {1252, u"\U0001F4DD\U0001F4DD", "??"},
      {932, u"\u00E9\u20AC\u30E1", "??\x83\x81"},
      {932, u"end\U0001F4DD", "end?"},
      {20127, u"\u00E9t\u00E9", "?t?"},
      {1252, u"lone \xD800 high", "lone ? high"},
      {1252, u"lone low \xDC00", "lone low ?"},
      {65001, u"lone \xD800 high", "lone \xEF\xBF\xBD high"},
      {1252, u"cut \xD83D", "cut ?"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bytes;
    ASSERT_TRUE(WideToMultiByte(c.page, c.text, bytes));
    EXPECT_EQ(bytes, c.bytes);
  }
}

// Bytes a page does not decode travel as U+DC80 + byte and go back as
// themselves; NUL is a character; 1252's five undefined bytes are the C1
// controls of the same value.
TEST_F(CodePagesTest, BytesThatDoNotDecodeAreCarriedAndGoBackUnchanged) {
  struct Case {
    UINT page;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {65001, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {65001,
       "a\xFF"
       "b",
       u"a\xDCFF" u"b"},
      {65001, "caf\xE9", u"caf\xDCE9"},  // a Latin-1 byte in a UTF-8 note
      {65001, "\xC3", u"\xDCC3"},
      {65001, "\xC0\xAF", u"\xDCC0\xDCAF"},            // overlong "/"
      {65001, "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // encoded surrogate
      {65001, "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
      {65001, "\xE3\x81x", u"\xDCE3\xDC81x"},              // cut three-byte form
      {65001, "\xEF\xBB\xBFhi", u"\xFEFFhi"},              // a byte-order mark is text
      {932, "\x83", u"\xDC83"},                           // lead byte cut off
      {932, "ok\xA0!", u"ok\xDCA0!"},
      {932, std::string("\x83\x81\0\x82\xA0", 5), std::u16string(u"\u30E1\0\u3042", 3)},
      {1252, "x\x81y", u"x\x81y"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\x81\x8D\x8F\x90\x9D"},
      {1252, "\x80\x9F\xFF", u"\u20AC\u0178\u00FF"},
      {20127, "a\xE9", u"a\xDCE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " " << testing::PrintToString(c.bytes));
    std::u16string text;
    ASSERT_TRUE(MultiByteToWide(c.page, c.bytes, text));
    EXPECT_EQ(text, c.text);
    std::string back;
    ASSERT_TRUE(WideToMultiByte(c.page, text, back));
    EXPECT_EQ(back, c.bytes);
    ASSERT_TRUE(WideToMultiByte(c.page, text, back, WC_ERR_INVALID_CHARS));
    EXPECT_EQ(back, c.bytes);
  }
}

// Every byte string comes back from bytes -> UTF-16 -> bytes: all single
// bytes and all byte pairs, and a long run of random bytes, on each page.
TEST_F(CodePagesTest, EveryByteSequenceRoundTrips) {
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      inputs.push_back(std::string{static_cast<char>(a), static_cast<char>(b), 'z'});
    }
  }
  std::string random(3000, '\0');
  unsigned state = 12345;
  for (char& c : random) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  inputs.push_back(random);
  for (UINT page : {65001u, 932u, 1252u, 936u, 949u, 950u, 437u, 1251u, 28591u, 20127u}) {
    SCOPED_TRACE(page);
    int failures = 0;
    for (const std::string& bytes : inputs) {
      std::u16string text;
      std::string back;
      if (!MultiByteToWide(page, bytes, text) || !WideToMultiByte(page, text, back) ||
          back != bytes) {
        if (++failures <= 3) ADD_FAILURE() << testing::PrintToString(bytes);
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

// Shift_JIS text with the characters Windows' page 932 adds, and a byte
// pair that glibc reads as a character whose own encoding is another pair.
TEST_F(CodePagesTest, ShiftJisKeepsItsBytes) {
  const std::string bytes =
      "\x93\xFA\x96\x7B\x8C\xEA"  // 日本語
      "\x87\x40"                  // ① (NEC row 13)
      "\xED\x40\xFA\x5C"          // 纊 twice: NEC-selected and IBM rows
      "\x5C\x7E";
  std::u16string text;
  ASSERT_TRUE(MultiByteToWide(932, bytes, text));
  EXPECT_EQ(text.substr(0, 4), u"\u65E5\u672C\u8A9E\u2460");
  std::string back;
  ASSERT_TRUE(WideToMultiByte(932, text, back));
  EXPECT_EQ(back, bytes);
}

// Passwords and patterns must not turn into "?": the strict form refuses a
// character the page lacks, and a lone surrogate that stands for no byte.
TEST_F(CodePagesTest, StrictConversionRefusesWhatThePageCannotHold) {
  const RoundTrip cases[] = {
      {1252, u"\u65E5\u672C", ""},
      {932, u"a\u00E9", ""},
      {20127, u"\u00E9", ""},
      {65001, u"lone \xD800", ""},
      {65001, u"low \xDC00", ""},
      {1252, u"lone \xD800", ""},
      {932, u"lone \xDBFF", ""},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.page);
    std::string bytes = "untouched";
    SetLastError(0);
    EXPECT_FALSE(WideToMultiByte(c.page, c.text, bytes, WC_ERR_INVALID_CHARS));
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(bytes, "untouched");
  }
  std::string bytes;
  EXPECT_TRUE(WideToMultiByte(1252, u"\u00E9\u20AC\x81", bytes, WC_ERR_INVALID_CHARS));
  EXPECT_EQ(bytes, "\xE9\x80\x81");
}

TEST_F(CodePagesTest, PageNamesAndUnknownPages) {
  EXPECT_EQ(CodePageCharset(65001), "UTF-8");
  EXPECT_EQ(CodePageCharset(932), "CP932");
  EXPECT_EQ(CodePageCharset(1252), "CP1252");
  EXPECT_EQ(CodePageCharset(437), "CP437");
  EXPECT_EQ(CodePageCharset(20127), "ASCII");
  EXPECT_EQ(CodePageCharset(4242), "");
  std::u16string text;
  EXPECT_FALSE(MultiByteToWide(4242, "a", text));
  std::string bytes;
  EXPECT_FALSE(WideToMultiByte(4242, u"a", bytes));
}

TEST_F(CodePagesTest, EnvironmentChoosesThePageAndUnknownOnesFallBackToUtf8) {
  struct Case {
    const char* value;  // nullptr: unset
    UINT page;
    bool warns;
  };
  const Case cases[] = {
      {nullptr, 65001, false}, {"932", 932, false},  {"1252", 1252, false},
      {"4242", 65001, true},   {"abc", 65001, true}, {"932x", 65001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv("NERLO_CODEPAGE", c.value, 1);
    } else {
      unsetenv("NERLO_CODEPAGE");
    }
    SetACPForTesting(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetACP(), c.page);
    EXPECT_EQ(GetACP(), c.page);  // read once: no second warning
    const std::string warning = testing::internal::GetCapturedStderr();
    if (c.warns) {
      EXPECT_NE(warning.find("NERLO_CODEPAGE"), std::string::npos);
      EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    } else {
      EXPECT_EQ(warning, "");
    }
  }
  unsetenv("NERLO_CODEPAGE");
}

// The search worker converts on a second thread while the user-interface
// thread converts too.
TEST_F(CodePagesTest, ConversionsRunOnSeveralThreadsAtOnce) {
  const std::u16string text = u"\u30E1\u30E2 \u00E9 abc";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        std::string bytes;
        std::u16string back;
        if (!WideToMultiByte(932, text, bytes) || !MultiByteToWide(932, bytes, back) ||
            back != u"\u30E1\u30E2 ? abc") {
          ++failures;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// Runs of ASCII go into the output at once: each run must end exactly where
// the next other unit begins, at either end of the text too.
TEST(Utf8CodecTest, AsciiRunsBesideOtherUnits) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00e9", "\xc3\xa9"},
      {u"a\u00e9", "a\xc3\xa9"},
      {u"\u00e9a", "\xc3\xa9" "a"},
      {u"ab\u20accd\u00e9\u00e9ef", "ab\xe2\x82\xac" "cd\xc3\xa9\xc3\xa9" "ef"},
      {u"x\U0001F600y", "x\xf0\x9f\x98\x80y"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {std::u16string{u'a', platform::EscapeByte(0xff), u'b'}, "a\xff" "b"},
      {std::u16string{u'a', char16_t(0xD800), u'b'}, "a\xef\xbf\xbd" "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(c.text), c.bytes);
    // Counted, then written into room of that size.
    ASSERT_EQ(platform::Utf16ToUtf8Length(c.text), c.bytes.size());
    std::string into(c.bytes.size() + 1, '#');
    platform::Utf16ToUtf8(c.text, into.data());
    EXPECT_EQ(into, c.bytes + "#");
  }
}

}  // namespace
