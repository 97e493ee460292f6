// nerlo-cli keeps a note's bytes: cat | save without an edit writes nothing
// new, an edited LF note stays LF, encrypt and decrypt give the bytes back,
// text the code page cannot hold is refused with the note unchanged, and
// names with control characters or bytes that are not UTF-8 are printed
// quoted.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CliTestSupport.h"

namespace {

struct BytesCase {
  const char* name;
  const char* page;
  std::string bytes;
};

const BytesCase kBytesCases[] = {
    {"Nul", "65001", std::string("n\r\nbefore\0after\r\n", 17)},
    {"Latin1InUtf8", "65001", "n\r\ncaf\xE9 \xFF\xFE\r\n"},
    {"Undefined1252", "1252", "n\r\n\x81\x8D\x8F\x90\x9D \xE9"},
    {"ShiftJis", "932", "n\r\n\x93\xFA\x96\x7B\xED\x40\xFA\x5C\x83"},
    {"ByteOrderMark", "65001", "\xEF\xBB\xBFn\r\nbody"},
    {"LineFeeds", "65001", "n\nsecond\n"},
    {"MixedLineEnds", "65001", "n\r\none\ntwo\rthree\r\r\n"},
};

class CliBytesTest : public CliTest, public ::testing::WithParamInterface<BytesCase> {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    setenv("NERLO_CODEPAGE", GetParam().page, 1);
  }
  void TearDown() override {
    unsetenv("NERLO_CODEPAGE");
    CliTest::TearDown();
  }
};

TEST_P(CliBytesTest, CatThenSaveKeepsEveryByte) {
  const BytesCase& c = GetParam();
  WriteRootFile("n.txt", c.bytes);
  CliResult cat = Run({"cat", "n.txt"});
  ASSERT_EQ(cat.status, 0) << cat.err;
  CliResult save = Run({"save", "n.txt"}, cat.out);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(save.out, "nerlo://default/n.txt\n");
  EXPECT_EQ(ReadRootFile("n.txt"), c.bytes);
}

TEST_P(CliBytesTest, EncryptAndDecryptKeepEveryByte) {
  const BytesCase& c = GetParam();
  WriteRootFile("n.txt", c.bytes);
  CliResult enc = RunWithPassword("pw", {"encrypt", "n.txt"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  EXPECT_EQ(RootFiles(), std::vector<std::string>{"n.chi"});
  CliResult dec = RunWithPassword("pw", {"decrypt", "n.chi"});
  ASSERT_EQ(dec.status, 0) << dec.err;
  EXPECT_EQ(RootFiles(), std::vector<std::string>{"n.txt"});
  EXPECT_EQ(ReadRootFile("n.txt"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliBytesTest, ::testing::ValuesIn(kBytesCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// An edited note keeps its own line ends; a new one gets CR LF.
TEST_F(CliTest, SaveKeepsTheNotesLineEnds) {
  struct Case {
    std::string before;
    std::string input;
    std::string after;
  };
  const Case cases[] = {
      {"n\nold\n", "n\nold\nnew\n", "n\nold\nnew\n"},
      {"n\r\nold\r\n", "n\nold\nnew\n", "n\r\nold\r\nnew\r\n"},
      {"n", "n\nnew", "n\r\nnew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    WriteRootFile("n.txt", c.before);
    CliResult save = Run({"save", "n.txt"}, c.input);
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(ReadRootFile("n.txt"), c.after);
  }
  CliResult made = Run({"new"}, "fresh\nline\n");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(ReadRootFile("fresh.txt"), "fresh\r\nline\r\n");
}

// Text the code page cannot hold would be saved as "?": the tool fails and
// the note keeps its bytes.
TEST_F(CliTest, TextTheCodePageCannotHoldIsRefused) {
  setenv("NERLO_CODEPAGE", "1252", 1);
  WriteRootFile("n.txt", "n\r\nold\r\n");
  CliResult save = Run({"save", "n.txt"}, "n\n\xE6\x97\xA5\xE6\x9C\xAC\n");
  EXPECT_EQ(save.status, 1);
  EXPECT_NE(save.err.find("1252"), std::string::npos) << save.err;
  EXPECT_EQ(ReadRootFile("n.txt"), "n\r\nold\r\n");
  CliResult made = Run({"new"}, "\xE6\x97\xA5\n");
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(RootFiles(), std::vector<std::string>{"n.txt"});
  unsetenv("NERLO_CODEPAGE");
}

// Names that hold control characters or bytes that are not UTF-8 are printed
// in double quotes with C escapes, so a listing stays one entry per line and
// no escape sequence reaches the terminal; such notes can still be read.
TEST_F(CliTest, NamesWithControlCharactersArePrintedQuoted) {
  WriteRootFile("bad\x1B[31m\nname/a.txt", "a\r\n");
  WriteRootFile("caf\xE9.txt", "caf\r\n");
  CliResult list = Run({"list"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "folder\t\"bad\\033[31m\\nname\"\t\"nerlo://default/bad\\033[31m\\nname/\"\n"
            "note\t\"caf\\351\"\t\"nerlo://default/caf\\351.txt\"\n");
  CliResult inner = Run({"list", "bad\x1B[31m\nname"});
  ASSERT_EQ(inner.status, 0) << inner.err;
  EXPECT_EQ(inner.out, "note\ta\t\"nerlo://default/bad\\033[31m\\nname/a.txt\"\n");
  CliResult cat = Run({"cat", "caf\xE9.txt"});
  ASSERT_EQ(cat.status, 0) << cat.err;
  EXPECT_EQ(cat.out, "caf\n");
  // A headline with control characters gives a name without them.
  CliResult made = Run({"new"}, "T\x07i\x1Btle\x7F\n");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "nerlo://default/Title.txt\n");
  // An error message names the file escaped, too.
  CliResult missing = Run({"cat", "x\x1B.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.find('\x1B'), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("x\\033.txt"), std::string::npos) << missing.err;
}

// A folder and a note whose names are not UTF-8 are searched, encrypted and
// decrypted under their own names.
TEST_F(CliTest, NamesThatAreNotUtf8AreSearchedAndEncrypted) {
  WriteRootFile("d\xE9j\xE0/n\xFF.txt", "needle\r\nbody\xE9\r\n");
  WriteRootFile("other.txt", "other\r\n");
  CliResult grep = Run({"grep", "needle"});
  ASSERT_EQ(grep.status, 0) << grep.err;
  EXPECT_EQ(grep.out, "\"nerlo://default/d\\351j\\340/n\\377.txt\"\n");
  CliResult enc = RunWithPassword("pw", {"encrypt", "d\xE9j\xE0"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  EXPECT_EQ(RootFiles(), (std::vector<std::string>{"d\xE9j\xE0/needle.chi", "other.txt"}));
  CliResult dec = RunWithPassword("pw", {"decrypt", "d\xE9j\xE0"});
  ASSERT_EQ(dec.status, 0) << dec.err;
  EXPECT_EQ(ReadRootFile("d\xE9j\xE0/needle.txt"), "needle\r\nbody\xE9\r\n");
}

}  // namespace
