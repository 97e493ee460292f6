// The "-root=" option of the command line.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CommandLine.h"

namespace {

// The root is compared only when present is true, because "-root=" with nothing after it is a
// present option with an empty value.
struct RootCase {
  const char* name;
  std::u16string_view line;
  bool present;
  std::u16string_view root;
};

// The option is matched without regard to case and even inside a word. A quoted value runs to its
// closing quote, an unquoted one to the next space, and trailing backslashes are dropped. A
// missing closing quote ends the search but keeps what was found before: in "-root=\A -root="\B
// -root=\C" the result is "\A".
const RootCase kRootCases[] = {
    {"none", u"", false, u""},
    {"other words only", u"-x -rootdir=a", false, u""},
    {"plain", u"-root=\\Notes\\Work", true, u"\\Notes\\Work"},
    {"one trailing backslash", u"-root=\\Notes\\Work\\", true, u"\\Notes\\Work"},
    {"several trailing backslashes", u"-root=\\Notes\\Work\\\\\\", true, u"\\Notes\\Work"},
    {"capitals", u"-ROOT=\\A", true, u"\\A"},
    {"mixed case", u"-RoOt=\\A", true, u"\\A"},
    {"unquoted ends at a space", u"-root=\\My Notes", true, u"\\My"},
    {"quoted keeps spaces", u"-root=\"\\My Notes\\\" -x", true, u"\\My Notes"},
    {"quoted without its closing quote", u"-root=\"\\My Notes", false, u""},
    {"unclosed quote ends the walk", u"-root=\\A -root=\"\\B -root=\\C", true, u"\\A"},
    {"the last wins", u"-root=\\A -root=\\B", true, u"\\B"},
    {"inside a word", u"x-root=\\A", true, u"\\A"},
    {"empty value", u"-root=", true, u""},
    {"empty value before a space", u"-root= x", true, u""},
    {"only backslashes", u"-root=\\\\", true, u""},
    {"quoted empty", u"-root=\"\"", true, u""},
    {"host form", u"-root=/home/ann/Notes/", true, u"/home/ann/Notes/"},
    {"after a quoted one", u"-root=\"\\A B\"-root=\\C", true, u"\\C"},
};

class RootOptionTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootOptionTest, ParsesTheLastRootOption) {
  const RootCase& c = GetParam();
  const std::optional<std::u16string> result = ParseRootOption(c.line);
  // Stops the test on a mismatch, so the value is not read from an empty optional.
  ASSERT_EQ(result.has_value(), c.present);
  if (c.present) {
    EXPECT_EQ(*result, c.root);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, RootOptionTest, ::testing::ValuesIn(kRootCases),
                         [](const auto& testInfo) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "mixed case" becomes "mixed_case". The cast keeps a
                           // negative char out of isalnum, which is undefined for it.
                           for (const char* p = testInfo.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

struct JoinCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  std::u16string_view line;
};

class JoinCommandLineTest : public ::testing::TestWithParam<JoinCase> {};

// For an option the quotes go around the value, after the "=", since that is where ParseRootOption
// looks for them. Other arguments are quoted as a whole, and a value that already has quotes is
// not quoted twice.
const JoinCase kJoinCases[] = {
    {"option value with a space",
     {"-root=/home/ann/My Notes", "-x"},
     u"-root=\"/home/ann/My Notes\" -x"},
    {"quoted value kept", {"-root=\"/a b\""}, u"-root=\"/a b\""},
    {"plain argument with a space", {"My Notes"}, u"\"My Notes\""},
    {"empty value with a space after", {"-root= x"}, u"-root=\" x\""},
    {"no arguments", {}, u""},
    {"UTF-8 decoded", {"-root=/home/\xc3\xa4nn"}, u"-root=/home/\u00e4nn"},
};

TEST_P(JoinCommandLineTest, QuotesArgumentsThatHoldSpaces) {
  const JoinCase& c = GetParam();
  // Starts with the program name, which must not appear in the joined line.
  std::vector<std::string> storage = {"nerlo"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of storage, so they are collected only after it has its
  // final size.
  for (std::string& arg : storage) argv.push_back(arg.data());
  EXPECT_EQ(JoinCommandLine(static_cast<int>(argv.size()), argv.data()), c.line);
}

INSTANTIATE_TEST_SUITE_P(Arguments, JoinCommandLineTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& testInfo) {
                           std::string name;
                           for (const char* p = testInfo.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Joining and parsing must agree on the quotes. Without them the root would end at the first
// space, as "/home/ann/My".
TEST(JoinCommandLine, JoinedLineGivesTheRootBack) {
  char prog[] = "nerlo";
  char a[] = "-root=/home/ann/My Notes";
  char b[] = "-x";
  char* argv[] = {prog, a, b};
  const std::optional<std::u16string> root = ParseRootOption(JoinCommandLine(3, argv));
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(*root, u"/home/ann/My Notes");
}

}  // namespace
