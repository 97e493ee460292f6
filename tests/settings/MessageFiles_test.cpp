// The message files the install ships: the template written from the
// built-in table, and the German translation made from it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/MessageTexts.h"
#include "support/TestSupport.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kTemplate = std::string(NERLO_BIN_DIR) + "/../share/nerlo/NerloMsg.en.txt";
const std::string kGerman = std::string(NERLO_TEST_DATA) + "/../../packaging/NerloMsg.de.txt";

// What a text must keep in any language: its format slots in order, its NUL
// separated pieces, its menu mnemonic, its line breaks and tabs.
std::string Shape(std::u16string_view text) {
  const std::string utf8 = ToUtf8(text);
  std::string shape;
  static const std::regex slot("%[-0-9]*[ds]");
  for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), slot); it != std::sregex_iterator();
       ++it) {
    shape += it->str() + " ";
  }
  for (char c : utf8) {
    if (c == '\0') shape += "NUL ";
    if (c == '&') shape += "& ";
    if (c == '\t') shape += "TAB ";
    if (c == '\n') shape += "LF ";
  }
  return shape;
}

class MessageFilesTest : public TempDirTest {
 protected:
  void TearDown() override {
    MessageTable::Instance().Reset();
    TempDirTest::TearDown();
  }
};

TEST_F(MessageFilesTest, TemplateReadsBackAsTheBuiltInTexts) {
  const std::string bytes = ReadFile(kTemplate);
  ASSERT_FALSE(bytes.empty()) << kTemplate;
  MessageTable& table = MessageTable::Instance();
  ASSERT_TRUE(table.LoadFile(FromHostPath(kTemplate)));
  for (int n = 1; n <= MessageTable::kCount; ++n) {
    EXPECT_EQ(table.Text(n), kBuiltInMessageTexts[n]) << "message " << n;
  }
}

TEST_F(MessageFilesTest, GermanTranslationIsCompleteAndKeepsEveryTextsShape) {
  const std::string bytes = ReadFile(kGerman);
  ASSERT_FALSE(bytes.empty()) << kGerman;
  // One text a line, CR LF as the file's rules have it.
  std::size_t lines = 0, lf = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lf;
    if (i > 0 && bytes[i - 1] == '\r') ++lines;
  }
  EXPECT_EQ(lf, lines) << "a line ends without CR";
  ASSERT_EQ(lines, static_cast<std::size_t>(MessageTable::kCount))
      << "packaging/NerloMsg.de.txt needs one line for each message (new messages go at its end)";

  MessageTable& table = MessageTable::Instance();
  ASSERT_TRUE(table.LoadFile(FromHostPath(kGerman))) << "not valid UTF-8";
  EXPECT_EQ(table.Text(1), u"Deutsch");
  for (int n = 1; n <= MessageTable::kCount; ++n) {
    EXPECT_FALSE(table.Text(n).empty()) << "message " << n;
    EXPECT_EQ(Shape(table.Text(n)), Shape(kBuiltInMessageTexts[n])) << "message " << n;
  }
}

}  // namespace
