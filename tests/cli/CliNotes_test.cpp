// list, cat, new and save run as a process over a temporary root.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

using Files = std::vector<std::string>;

// The cases share one root and depend on their order, because the notes made earlier decide the
// later names. The empty headline takes "memo.txt", so ":*?", which is empty once filtered, has to
// become "memo(1).txt". In the same way the first "Plan for May" pushes the last one to "Plan for
// May(1).txt".
TEST_F(CliTest, NewNamesTheNoteFromItsHeadline) {
  struct Case {
    const char* input;
    const char* file;
  } cases[] = {
      {"Plan for May\nsecond line\n", "Plan for May.txt"},
      {"  Shopping list: milk\n", "  Shopping list milk.txt"},  // filtered, leading spaces kept
      {"Trailing   \r\nbody", "Trailing.txt"},
      {"\nno headline\n", "memo.txt"},
      {":*?\n", "memo(1).txt"},  // only filtered characters: memo, made unique
      {"Plan for May\n", "Plan for May(1).txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    CliResult r = Run({"new"}, c.input);
    ASSERT_EQ(r.status, 0) << r.err;
    // Spaces appear in the printed location as they are, without percent escapes.
    EXPECT_EQ(r.out, std::string("nerlo://default/") + c.file + "\n");
    EXPECT_TRUE(RootHas(c.file));
  }
  // Note files keep CR LF line breaks; a CR LF given stays one.
  EXPECT_EQ(ReadRootFile("Plan for May.txt"), "Plan for May\r\nsecond line\r\n");
  // Trailing spaces are cut for the file name only. The text keeps them, and "body" gets no line
  // break it did not have.
  EXPECT_EQ(ReadRootFile("Trailing.txt"), "Trailing   \r\nbody");
}

TEST_F(CliTest, NewInAFolderGivenByLocationOrPath) {
  // Gives both targets: Work/Ideas for the plain path and its parent Work for the location.
  MakeHostDir("root/Work/Ideas");
  CliResult byPath = Run({"new", "Work/Ideas"}, "Alpha\n");
  ASSERT_EQ(byPath.status, 0) << byPath.err;
  EXPECT_EQ(byPath.out, "nerlo://default/Work/Ideas/Alpha.txt\n");
  CliResult byUri = Run({"new", "nerlo://default/Work/"}, "Beta\n");
  ASSERT_EQ(byUri.status, 0) << byUri.err;
  EXPECT_EQ(byUri.out, "nerlo://default/Work/Beta.txt\n");
  EXPECT_EQ(RootFiles(), (Files{"Work/Beta.txt", "Work/Ideas/Alpha.txt"}));
}

TEST_F(CliTest, SaveRenamesOnANewHeadlineAndKeepsTheNameOtherwise) {
  MakeHostDir("root/Work");
  ASSERT_EQ(Run({"new", "Work"}, "Plan\nold body\n").status, 0);

  CliResult same = Run({"save", "Work/Plan.txt"}, "Plan\nnew body\n");
  ASSERT_EQ(same.status, 0) << same.err;
  // The note's own file is no name clash, so an unchanged headline gives "Plan.txt" again and not
  // "Plan(1).txt".
  EXPECT_EQ(same.out, "nerlo://default/Work/Plan.txt\n");
  EXPECT_EQ(ReadRootFile("Work/Plan.txt"), "Plan\r\nnew body\r\n");

  // Takes the name that the new headline asks for, so the rename has to evade to "Budget(1).txt".
  WriteRootFile("Work/Budget.txt", "Budget\r\n");
  CliResult renamed = Run({"save", "nerlo://default/Work/Plan.txt"}, "Budget\nfigures\n");
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(renamed.out, "nerlo://default/Work/Budget(1).txt\n");
  // The full list also shows that "Plan.txt" is gone. "Budget(1)" comes first because "(" sorts
  // before "." by byte value.
  EXPECT_EQ(RootFiles(), (Files{"Work/Budget(1).txt", "Work/Budget.txt"}));  // no ".tmp" left
  EXPECT_EQ(ReadRootFile("Work/Budget(1).txt"), "Budget\r\nfigures\r\n");
}

TEST_F(CliTest, SettingsComeFromTheRegistry) {
  // No --root: "TopDir" and "KeepTitle" as the program stores them.
  SetString(u"TopDir", FromHostPath(rootDir));
  // With this value set, the new headline changes the text but not the file name.
  SetDword(u"KeepTitle", 1);
  WriteRootFile("Plan.txt", "Plan\r\n");
  CliResult r = RunRaw({"save", "Plan.txt"}, "Another headline\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "nerlo://default/Plan.txt\n");
  EXPECT_EQ(ReadRootFile("Plan.txt"), "Another headline\r\n");
}

TEST_F(CliTest, ListShowsOneLevelAsTheTreeDoes) {
  WriteRootFile("b.txt", "b");
  WriteRootFile("A.chi", "BF01");
  WriteRootFile("x.tdt", "1");
  WriteRootFile("readme.doc", "doc");
  WriteRootFile("c.TXT", "c");
  MakeHostDir("root/z");
  MakeHostDir("root/Y");
  // Must stay out of the first listing and appear only when "z" itself is listed.
  WriteRootFile("z/inner.txt", "inner");
  CliResult r = Run({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Tabs separate kind, name without suffix, and location; a folder's location ends in "/".
  // "c.TXT" counts as a note despite its capitals, while "x.tdt" and "readme.doc" are left out.
  EXPECT_EQ(r.out,
            "folder\tY\tnerlo://default/Y/\n"
            "folder\tz\tnerlo://default/z/\n"
            "encrypted\tA\tnerlo://default/A.chi\n"
            "note\tb\tnerlo://default/b.txt\n"
            "note\tc\tnerlo://default/c.TXT\n");
  CliResult inner = Run({"list", "z"});
  ASSERT_EQ(inner.status, 0) << inner.err;
  EXPECT_EQ(inner.out, "note\tinner\tnerlo://default/z/inner.txt\n");
}

TEST_F(CliTest, CatWritesTheTextWithHostLineBreaks) {
  WriteRootFile("Work/line one.txt", "line one\r\nline two\r\nbare\rcr\n");
  CliResult r = Run({"cat", "Work/line one.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "line one\nline two\nbare\rcr\n");
  // What cat gives, save takes back unchanged.
  ASSERT_EQ(Run({"save", "Work/line one.txt"}, r.out).status, 0);
  // The last break is a lone LF among CR LF ones. Turning each LF of the input into CR LF would
  // change it, so this checks that unedited text leaves the bytes alone.
  EXPECT_EQ(ReadRootFile("Work/line one.txt"), "line one\r\nline two\r\nbare\rcr\n");
}

// Carriage returns at the ends of the text and in runs: only a CR directly
// before an LF goes.
TEST_F(CliTest, CatFoldsOnlyCrBeforeLf) {
  // In "n\r\r\n" the first CR is followed by another CR and stays, the second stands before the LF
  // and goes, which leaves "n\r\n". A CR as the very last byte has nothing after it and must still
  // be written.
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"n\r", "n\r"},
      {"n\r\r\n", "n\r\n"},
      {"n\r\n\r\n", "n\n\n"},
      {"n\n\r", "n\n\r"},
      {"n\r\rx\r\n\r", "n\r\rx\n\r"},
      {"plain text without breaks", "plain text without breaks"},
  };
  for (const auto& c : cases) {
    WriteRootFile("n.txt", c.bytes);
    CliResult r = Run({"cat", "n.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.shown) << c.bytes;
  }
}

}  // namespace
