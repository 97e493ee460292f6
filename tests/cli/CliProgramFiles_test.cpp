// grep's output forms for other tools (--paths, --null), keeping a search as
// a virtual folder (--save), and where an installed copy of the tool finds
// "vfolder.xml" and the message file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace {

class CliProgramFilesTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WriteRootFile("Work/Plan.txt", "Plan\r\nbudget review\r\n");
    WriteRootFile("Work/Sub/Call.txt", "Call Anna\r\nabout the budget\r\n");
    WriteRootFile("Home/Garden.txt", "Garden\r\nroses\r\n");
  }
};

// The pieces of `out` between separators, sorted (the walk takes the files
// in the folder's own order).
std::vector<std::string> Pieces(const std::string& out, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find(separator, start)) != std::string::npos; start = end + 1)
    pieces.push_back(out.substr(start, end - start));
  EXPECT_EQ(start, out.size()) << "the last piece is not ended";
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

TEST_F(CliProgramFilesTest, GrepPrintsFilePathsForOtherTools) {
  // A file name may hold a line feed: --null gives such a name as it is.
  WriteRootFile("Work/two\nlines.txt", "two\r\nbudget\r\n");
  struct Case {
    std::vector<std::string> options;
    char separator;
    std::vector<std::string> expected;
  };
  const std::string work = rootDir + "/Work/";
  const std::string uri = "nerlo://default/Work/";
  const Case cases[] = {
      // One a line, a name with a control character is quoted and escaped.
      {{}, '\n', {uri + "Plan.txt", uri + "Sub/Call.txt", "\"" + uri + "two\\nlines.txt\""}},
      {{"--paths"}, '\n',
       {work + "Plan.txt", work + "Sub/Call.txt", "\"" + work + "two\\nlines.txt\""}},
      {{"--paths", "--null"}, '\0',
       {work + "Plan.txt", work + "Sub/Call.txt", work + "two\nlines.txt"}},
      {{"--null"}, '\0', {uri + "Plan.txt", uri + "Sub/Call.txt", uri + "two\nlines.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    for (const char* folder : {"Work", "Work/", "nerlo://default/Work/"}) {
      std::vector<std::string> args = {"grep"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {"budget", folder});
      SCOPED_TRACE(testing::PrintToString(args));
      CliResult result = Run(args);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(Pieces(result.out, c.separator), expected);
    }
  }
}

TEST_F(CliProgramFilesTest, OutputOptionsBelongToGrepOnly) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "--paths"}, {"vfolder", "--null"},
        {"cat", "--save", "x", "Work/Plan.txt"}, {"grep", "--save"}, {"grep", "--save=", "x"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    CliResult result = Run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
  }
}

// The copy of the tool sits in a folder without "vfolder.xml", as an
// installed program does: the search is kept in the user's configuration
// folder, which is made for it, and runs again by name.
TEST_F(CliProgramFilesTest, SavedSearchGoesToTheUserConfigurationFolder) {
  CliResult saved = Run({"grep", "--save", "Budget", "-i", "BUDGET", "Work"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "nerlo://default/Work/Plan.txt\nnerlo://default/Work/Sub/Call.txt\n");
  EXPECT_FALSE(HostExists("program/vfolder.xml"));
  ASSERT_TRUE(HostExists("config/marnwick/vfolder.xml"));

  CliResult second = Run({"grep", "--save", "Roses", "roses"});
  ASSERT_EQ(second.status, 0) << second.err;
  CliResult listing = Run({"vfolder"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out.rfind("Budget\tsrc Work\\ | ", 0), 0u) << listing.out;
  EXPECT_NE(listing.out.find("\nRoses\tsrc \\ | "), std::string::npos) << listing.out;

  CliResult again = Run({"vfolder", "Budget"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, saved.out);

  // A name in use is refused before anything runs; the file stays as it was.
  const std::string before = ReadHostFile("config/marnwick/vfolder.xml");
  CliResult clash = Run({"grep", "--save", "Budget", "garden"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_EQ(clash.out, "");
  EXPECT_NE(clash.err.find("Budget"), std::string::npos) << clash.err;
  EXPECT_EQ(ReadHostFile("config/marnwick/vfolder.xml"), before);
}

// A portable copy that has its own "vfolder.xml" keeps using it.
TEST_F(CliProgramFilesTest, SavedSearchStaysBesideAPortableCopy) {
  WriteHostFile("program/vfolder.xml",
                "<?xml version='1.0'?><folders><vfolder name='Old'><src folder=''/>"
                "</vfolder></folders>");
  CliResult saved = Run({"grep", "--save", "New", "roses"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_FALSE(HostExists("config/marnwick/vfolder.xml"));
  CliResult listing = Run({"vfolder"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out.rfind("Old\t", 0), 0u) << listing.out;
  EXPECT_NE(listing.out.find("\nNew\t"), std::string::npos) << listing.out;
}

// Beside the program, then $XDG_DATA_HOME/nerlo, then share/nerlo of the
// prefix the program sits in (the copy is in <dir>/program, so <dir>/share).
TEST_F(CliProgramFilesTest, MessageFileIsLookedForInThreePlaces) {
  const std::string places[] = {"program/NerloMsg.txt", "data/nerlo/NerloMsg.txt",
                                "share/nerlo/NerloMsg.txt"};
  // Message 32 is the one a missing note reports.
  auto fileSaying = [](const std::string& text) {
    std::string file;
    for (int n = 1; n < 32; ++n) file += "\r\n";
    return file + text + "\r\n";
  };
  for (int first = 2; first >= 0; --first) {
    SCOPED_TRACE(places[first]);
    for (int i = first; i < 3; ++i) WriteHostFile(places[i], fileSaying("Text " + places[i]));
    CliResult result = Run({"cat", "Nowhere.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Text " + places[first]), std::string::npos) << result.err;
  }
}

}  // namespace
