#include "settings/MessageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Strings.h"
#include "settings/MessageTexts.h"
#include "support/TestSupport.h"

using namespace std::string_view_literals;

namespace {

// gtest prints u16string as numbers; UTF-8 reads better in a failure.
std::string Show(std::u16string_view s) { return ToUtf8(s); }

class MessageTableTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MessageTable::Instance().Reset();
  }
  void TearDown() override {
    MessageTable::Instance().Reset();
    TempDirTest::TearDown();
  }
  // Writes the bytes as a message file and applies it.
  bool Apply(const std::string& bytes) {
    WriteHostFile("NerloMsg.txt", bytes);
    return MessageTable::Instance().LoadFile(dir + u"\\NerloMsg.txt");
  }
};

// New texts are added after the last number, so the count grows; what must
// hold is that every number up to it has a text and none after it.
TEST_F(MessageTableTest, BuiltInTextsCoverNumbersOneToTheCountOnly) {
  const MessageTable& table = MessageTable::Instance();
  const int count = MessageTable::kCount;
  EXPECT_GE(count, 289);
  EXPECT_EQ(count, kBuiltInMessageCount);
  EXPECT_EQ(table.Get(0), nullptr);
  EXPECT_EQ(table.Get(count + 1), nullptr);
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_TRUE(table.Text(0).empty());
  int present = 0;
  for (int n = 1; n <= count; ++n) {
    ASSERT_NE(table.Get(n), nullptr) << n;
    if (!table.Text(n).empty()) ++present;
  }
  EXPECT_EQ(present, count);  // every built-in text has content
}

TEST_F(MessageTableTest, BuiltInTextsMatchTheTable) {
  struct Case {
    int number;
    std::u16string_view text;
  };
  const Case cases[] = {
      {1, u"English"sv},
      {2, u"New Memo"sv},
      {3, u"Return to list"sv},
      {14, u"memo"sv},
      {15, u"Save memo failed(%d)."sv},
      {26, u"There are files that aren't memos."sv},
      {33, u"Password doesn't match. Continue?"sv},
      {46, u"Save data failed."sv},
      {47, u"Encryption failed.(%d)"sv},
      {55, u"Delete memo that before encrypted failed. Please delete manually."sv},
      {66, u"Can't set root folder as '\\'"sv},
      {99, u"Newer than %d day before"sv},
      {120, u"Deleting selected bookmarks. Are you sure?"sv},
      {156, u"&File"sv},
      {157, u"New &Memo\tCtrl+N"sv},
      {188, u"&About NERLO"sv},
      {250, u"Show note title in titlebar."sv},
      {267, u"Greek"sv},
      {276,
       u"CAUTION:\r\nIf external application creates backup file, NERLO is \r\n*NOT DELETE* it. "
       u"Please check yourself before encryption whether backup file exists or not."sv},
      {278, u"app(*.exe)\0*.exe\0all(*.*)\0*.*"sv},
      {284, u"Toolbar"sv},
      {285, u"Save options failed. Change may not be reflected."sv},
      {287, u"When encrypting, generate file name by random number."sv},
      {295, u"Can't open memo: the file is damaged."sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageTable::Instance().Text(c.number), c.text)
        << c.number << ": " << Show(MessageTable::Instance().Text(c.number));
  }
  // Message 67 is the long date-format help with tabs, CR LF and quotes.
  std::u16string_view help = MessageTable::Instance().Text(67);
  EXPECT_EQ(help.substr(0, 16), u"%y\t:Year(2001)\r\n"sv);
  EXPECT_NE(help.find(u"%%\t:\"%\"\r\n"sv), std::u16string_view::npos);
  EXPECT_TRUE(EndsWith(help, u"%Fn\t:file path"sv));
  // The C form stops at the first NUL of the filter list.
  EXPECT_EQ(std::u16string_view(MessageTable::Instance().Get(278)), u"app(*.exe)"sv);
  EXPECT_EQ(Msg(3), u"Return to list"sv);
}

struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<int, std::u16string_view>> expect;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Marks a number that must keep its built-in text.
const std::u16string_view kBuiltIn = u"\x01built-in"sv;

const FileCase kFileCases[] = {
    {"TwoLinesChangeTwoNumbers",
     "Deutsch\r\nNeue Notiz\r\n",
     {{1, u"Deutsch"sv}, {2, u"Neue Notiz"sv}, {3, kBuiltIn}}},
    {"NoFinalLineEndReadsTheSame",
     "Deutsch\r\nNeue Notiz",
     {{1, u"Deutsch"sv}, {2, u"Neue Notiz"sv}, {3, kBuiltIn}}},
    {"Escapes",
     "a\\tb\r\nC:\\\\x\r\nC:\\x\r\nend\\\r\n\\n\\r\\0z\r\nx\\\\n\r\n\\q\\\\\\\r\n",
     {{1, u"a\tb"sv},
      {2, u"C:\\x"sv},
      {3, u"C:\\x"sv},
      {4, u"end\\"sv},
      {5, u"\n\r\0z"sv},
      {6, u"x\\n"sv},
      {7, u"\\q\\\\"sv},
      {8, kBuiltIn}}},
    {"OnlyCrLfEndsALine", "a\nb\rc\r\nd", {{1, u"a\nb\rc"sv}, {2, u"d"sv}, {3, kBuiltIn}}},
    {"EmptyLineFiveGivesAnEmptyText",
     "1\r\n2\r\n3\r\n4\r\n\r\n6\r\n",
     {{4, u"4"sv}, {5, u""sv}, {6, u"6"sv}, {7, kBuiltIn}}},
    {"TwoFinalLineEndsEmptyTheLastNumber", "a\r\n\r\n", {{1, u"a"sv}, {2, u""sv}, {3, kBuiltIn}}},
    {"ByteOrderMarkStaysInMessageOne",
     "\xEF\xBB\xBFHallo\r\n",
     {{1, u"\uFEFFHallo"sv}, {2, kBuiltIn}}},
    {"TwoAndThreeByteSequences",
     "caf\xC3\xA9 \xE3\x81\x82\r\n",
     {{1, u"caf\u00E9 \u3042"sv}, {2, kBuiltIn}}},
    {"EmptyFileChangesNothing", "", {{1, kBuiltIn}}},
    // A file with no CR at all (as Linux editors write it) ends lines at LF.
    {"LineFeedFile",
     "Deutsch\nNeue Notiz\n\nvier\n",
     {{1, u"Deutsch"sv}, {2, u"Neue Notiz"sv}, {3, u""sv}, {4, u"vier"sv}, {5, kBuiltIn}}},
    {"FourByteSequenceIsASurrogatePair",
     "Notiz \xF0\x9F\x93\x9D\r\nzwei\r\n",
     {{1, u"Notiz \U0001F4DD"sv}, {2, u"zwei"sv}, {3, kBuiltIn}}},
    {"NulByteEndsTheText",
     std::string("a\r\nb\0c\r\nd", 9),
     {{1, u"a"sv}, {2, u"b"sv}, {3, kBuiltIn}}},
};

class MessageFileTest : public MessageTableTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(MessageFileTest, AppliesTheFile) {
  const FileCase& c = GetParam();
  ASSERT_TRUE(Apply(c.bytes));
  for (const auto& [number, text] : c.expect) {
    std::u16string_view got = MessageTable::Instance().Text(number);
    if (text == kBuiltIn) {
      EXPECT_EQ(got, kBuiltInMessageTexts[number]) << number << ": " << Show(got);
    } else {
      EXPECT_EQ(got, text) << number << ": " << Show(got);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, MessageFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A file with more lines than the table has numbers (300 when the table
// ended below that): the lines past the last number change nothing.
TEST_F(MessageTableTest, ThreeHundredLinesChangeOnlyTheTableNumbers) {
  constexpr int last = MessageTable::kCount;
  const int lines = std::max(300, last + 3);
  std::string bytes;
  for (int i = 1; i <= lines; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(Apply(bytes));
  EXPECT_EQ(MessageTable::Instance().Text(1), u"L1"sv);
  EXPECT_EQ(MessageTable::Instance().Text(last), FromUtf8("L" + std::to_string(last)));
  EXPECT_EQ(MessageTable::Instance().Get(last + 1), nullptr);
}

TEST_F(MessageTableTest, InvalidFileChangesNothing) {
  // A translation is in force; a broken file must leave it whole, not half
  // replaced by the lines before the bad byte.
  ASSERT_TRUE(Apply("Deutsch\r\nNeue Notiz\r\n"));
  const char* broken[] = {
      "Fran\xE7"
      "ais\r\n",                       // a Latin-1 file
      "Eins\r\nZwei\r\n\x80\r\n",      // a lone continuation byte
      "Eins\r\n\xF4\x90\x80\x80\r\n",  // four-byte sequence above U+10FFFF
      "Eins\r\n\xE3\x81",              // cut-off three-byte sequence
  };
  for (const char* bytes : broken) {
    EXPECT_FALSE(Apply(bytes)) << bytes;
    EXPECT_EQ(MessageTable::Instance().Text(1), u"Deutsch"sv);
    EXPECT_EQ(MessageTable::Instance().Text(2), u"Neue Notiz"sv);
    EXPECT_EQ(MessageTable::Instance().Text(3), u"Return to list"sv);
  }
}

TEST_F(MessageTableTest, MissingFileFailsAndLoadRestoresBuiltIns) {
  ASSERT_TRUE(Apply("Deutsch\r\n"));
  EXPECT_FALSE(MessageTable::Instance().LoadFile(dir + u"\\missing.txt"));
  EXPECT_EQ(MessageTable::Instance().Text(1), u"Deutsch"sv);
  // No message file beside the test program: Load gives the built-in texts.
  MessageTable::Instance().Load();
  EXPECT_EQ(MessageTable::Instance().Text(1), u"English"sv);
}

}  // namespace
