// Passwords and search patterns that the code page cannot hold are refused
// with a message: turned into "?", a password would open with any other such
// password, and a pattern would get a quantifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "search/SearchEngine.h"
#include "settings/MessageTable.h"
#include "support/TestSupport.h"

namespace {

class CodePageRefusalTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Records each message and answers OK, so a test runs without a real box.
    SetMessageBoxHandler([this](std::u16string_view text, std::u16string_view, unsigned) {
      boxes.emplace_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handler points to this fixture, so it has to be removed before the fixture goes.
    SetMessageBoxHandler(nullptr);
    SetACPForTesting(0);
    TempDirTest::TearDown();
  }
  std::vector<std::u16string> boxes;
};

TEST_F(CodePageRefusalTest, PasswordsThePageCannotHoldAreRefused) {
  struct Case {
    UINT page;
    std::u16string typed;
    bool taken;
  };
  // Page 1252 lacks the Japanese letters but holds the euro sign and U+00E9; page 932 holds the
  // Japanese letters but not U+00E9. 65001 is UTF-8 and takes all of its text, the character
  // beyond U+FFFF included.
  const Case cases[] = {
      {1252, u"\u65E5\u672C", false},
      {1252, u"pass\u20AC\u00E9", true},
      {932, u"\u65E5\u672C", true},
      {932, u"caf\u00E9", false},
      {65001, u"\u65E5\u672C \U0001F511", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    SetACPForTesting(c.page);
    boxes.clear();
    PasswordManager pm;
    pm.Init(nullptr);
    pm.SetPrompt([&](bool, SecureText& password) {
      password.assign(c.typed.data(), c.typed.size());
      return IDOK;
    });
    // Starts as true so that the check below proves GetPassword cleared it: a refused password is
    // not the same as a cancelled prompt.
    bool cancelled = true;
    SecureBytes password;
    EXPECT_EQ(pm.GetPassword(false, &cancelled, &password), c.taken);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(pm.HasPassword(), c.taken);
    if (c.taken) {
      std::string expected;
      // This flag makes the conversion fail rather than substitute, so the expected bytes are
      // exact: under 1252 the second case ends in 80 E9.
      ASSERT_TRUE(WideToMultiByte(c.page, c.typed, expected, WC_ERR_INVALID_CHARS));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(password.data()), password.size()),
                expected);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
      EXPECT_TRUE(password.empty());
      EXPECT_EQ(boxes, std::vector<std::u16string>{std::u16string(Msg(291))});
    }
    pm.ForgetPassword();
  }
}

TEST_F(CodePageRefusalTest, PatternsThePageCannotHoldAreRefused) {
  struct Case {
    UINT page;
    std::u16string pattern;
    bool compiles;
  };
  // Page 932 has no U+00E9, so the first pattern would turn into "a?"; the second would be a lone
  // "?" with nothing to repeat. The other two fit their pages and must compile.
  const Case cases[] = {
      {932, u"a\u00E9", false},
      {1252, u"\u65E5", false},
      {932, u"\u65E5|a", true},
      {1252, u"caf\u00E9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern));
    SetACPForTesting(c.page);
    SearchEngine engine;
    ASSERT_TRUE(engine.Init(false, false, nullptr));
    std::string error;
    EXPECT_EQ(engine.Prepare(c.pattern, true, error), c.compiles);
    if (!c.compiles) {
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
      EXPECT_EQ(ConvertToWide(error), Msg(292));
      // Nothing compiled: "a?" would have matched any text holding "a".
      EXPECT_FALSE(engine.SearchForward("a", 0, false));
    }
  }
}

}  // namespace
