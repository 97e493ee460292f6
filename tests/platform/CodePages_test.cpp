#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
      {1252, u"cut \xD83D", "cut ?"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bytes;
    ASSERT_TRUE(WideToMultiByte(c.page, c.text, bytes));
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST_F(CodePagesTest, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    UINT page;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {65001,
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {65001, "\xC3", u"\uFFFD"},
      {65001, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong "/"
      {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {932, "\x83", u"\uFFFD"},                        // lead byte cut off
      {932, "ok\xA0!", u"ok\uFFFD!"},
      {1252, "x\x81y", u"x\uFFFDy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::u16string text;
    ASSERT_TRUE(MultiByteToWide(c.page, c.bytes, text));
    EXPECT_EQ(text, c.text);
  }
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

}  // namespace
