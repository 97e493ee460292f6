// grep beside GNU grep, and virtual folders from "vfolder.xml".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliTestSupport.h"

namespace {

// Splits at LF. The LF that ends the last line adds no empty entry, so "a\nb\n" gives two lines
// and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes a copy, so a result can be sorted within an expression. Both greps walk folders in an
// order the tests do not fix, hence both sides are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// GNU grep over the root, its file names turned into locations.
std::vector<std::string> GnuGrep(const std::string& root, const std::string& options,
                                 const std::string& pattern) {
  // Root and pattern stand in single quotes for the shell, so neither may contain one. The include
  // glob has to fit the whole file name, which keeps "view.txt.tdt" and "readme.doc" out.
  std::string command = "cd '" + root + "' && grep -r " + options + " --include='*.txt' -e '" +
                        pattern + "' . 2>/dev/null";
  std::vector<std::string> locations;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return locations;
  char buffer[4096];
  std::string out;
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The exit status is not used: grep gives 1 when nothing matches, which is an expected result
  // here.
  pclose(pipe);
  for (std::string line : Lines(out)) {
    // Searching "." gives names such as "./Work/Plan.txt"; without the first two characters the
    // rest fits behind the location prefix.
    if (line.rfind("./", 0) == 0) line.erase(0, 2);
    locations.push_back("nerlo://default/" + line);
  }
  return Sorted(locations);
}

class CliGrepTest : public CliTest {
 protected:
  // The word budget occurs in three spellings: "budget" in Plan, "Budget" in Budget and "BUDGET"
  // in Call. A plain search therefore finds one note and "-i" finds three. The empty note can only
  // be listed by an inverted search.
  void SetUp() override {
    CliTest::SetUp();
    WriteRootFile("Work/Plan.txt", "Plan\r\nbudget review on monday\r\n");
    WriteRootFile("Work/Budget.txt", "Budget 2024\r\nrent 1200\r\ntotal: 1800\r\n");
    WriteRootFile("Work/Sub/Call.txt", "Call Anna\r\nabout the BUDGET\r\n");
    WriteRootFile("Home/Shopping.txt", "Shopping\r\nmilk, bread\r\ncoffee\r\n");
    WriteRootFile("Home/Garden.txt", "Garden\r\nplant roses in May\r\n");
    WriteRootFile("Home/view.txt.tdt", "budget");  // a view-state file, not a note
    WriteRootFile("Home/readme.doc", "budget");    // not a note
    WriteRootFile("Empty.txt", "");
  }
};

TEST_F(CliGrepTest, ListsTheSameNotesAsGnuGrep) {
  struct Case {
    std::vector<std::string> ours;  // options before the pattern
    // Must ask for the same as `ours`: "-l" lists files with a match, "-L" those without one, and
    // "E" selects extended expressions.
    const char* gnu;                // grep -r options
    // Given to both tools, so it has to mean the same to both. The notes end their lines in CR LF
    // and GNU grep counts the CR as part of the line, so "^[A-Z][a-z]+$" finds nothing, not even
    // the headline "Plan".
    const char* pattern;
  } cases[] = {
      {{}, "-lE", "budget"},   {{"-i"}, "-liE", "budget"}, {{}, "-lE", "^[A-Z][a-z]+$"},
      {{}, "-lE", "[0-9]{4}"}, {{}, "-lE", "milk|roses"},  {{"--invert"}, "-LE", "budget"},
      {{}, "-lE", "xyzzy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> args = {"grep"};
    args.insert(args.end(), c.ours.begin(), c.ours.end());
    args.push_back(c.pattern);
    CliResult r = Run(args);
    // The expected list is worked out from the files on disk, so a note added in SetUp needs no
    // change to the cases.
    const std::vector<std::string> expected = GnuGrep(rootDir, c.gnu, c.pattern);
    // As grep: 0 when something was listed, 1 when nothing was.
    ASSERT_EQ(r.status, expected.empty() ? 1 : 0) << r.err;
    EXPECT_EQ(Sorted(Lines(r.out)), expected);
  }
}

TEST_F(CliGrepTest, SearchesBelowAFolderAndFileNamesOnRequest) {
  CliResult below = Run({"grep", "-i", "budget", "Work/Sub"});
  ASSERT_EQ(below.status, 0) << below.err;
  // "Work/Plan.txt" and "Work/Budget.txt" match as well but lie outside the given folder.
  EXPECT_EQ(below.out, "nerlo://default/Work/Sub/Call.txt\n");

  // The anchors need the bare title: "^(Plan|Garden)$" would not match "Plan.txt" with its suffix.
  CliResult names = Run({"grep", "--filename", "^(Plan|Garden)$"});
  ASSERT_EQ(names.status, 0) << names.err;
  EXPECT_EQ(Sorted(Lines(names.out)), (std::vector<std::string>{"nerlo://default/Home/Garden.txt",
                                                                "nerlo://default/Work/Plan.txt"}));

  // A pattern that begins with "-" after "--".
  WriteRootFile("Dash.txt", "Dash\r\n-x marks it\r\n");
  CliResult dash = Run({"grep", "--", "-x"});
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, "nerlo://default/Dash.txt\n");
}

TEST_F(CliGrepTest, EncryptedNotesOnlyWithTheirOption) {
  // Encrypting removes the only plain note that holds "rent", so the search without the option has
  // nothing to list.
  ASSERT_EQ(RunWithPassword("pw", {"encrypt", "Work/Budget.txt"}).status, 0);
  CliResult plainOnly = Run({"grep", "rent"});
  ASSERT_EQ(plainOnly.status, 1) << plainOnly.err;  // nothing listed
  EXPECT_EQ(plainOnly.out, "");
  CliResult withCrypt = RunWithPassword("pw", {"grep", "--encrypted", "rent"});
  ASSERT_EQ(withCrypt.status, 0) << withCrypt.err;
  // The encrypted file is named after the headline "Budget 2024", not after the former
  // "Budget.txt".
  EXPECT_EQ(withCrypt.out, "nerlo://default/Work/Budget 2024.chi\n");
}

// "vfolder.xml" beside the program, UTF-16 as the program writes it.
void WriteVFolderFile(const std::string& path, const std::u16string& xml) {
  std::ofstream out(path, std::ios::binary);
  // FF FE is the byte order mark for little-endian UTF-16, so each unit below is written low byte
  // first: "A" (0x0041) becomes 41 00.
  out.put(static_cast<char>(0xFF));
  out.put(static_cast<char>(0xFE));
  for (char16_t c : xml) {
    out.put(static_cast<char>(c & 0xFF));
    out.put(static_cast<char>(c >> 8));
  }
}

TEST_F(CliGrepTest, VirtualFoldersAreListedAndRun) {
  WriteVFolderFile(programDir + "/vfolder.xml",
                   u"<?xml version='1.0' encoding='UTF-16'?>\n"
                   u"<!DOCTYPE folders SYSTEM \"NERLO_vfolder.dtd\">\n"
                   u"<folders>\n"
                   u"<vfolder name=\"Budget talk\">\n"
                   u"<sort func=\"filename_dsc\">\n"
                   u"<grep pattern=\"budget\">\n"
                   u"<src folder=\"\\Work\"/>\n"
                   u"</grep>\n"
                   u"</sort>\n"
                   u"</vfolder>\n"
                   u"<vfolder name=\"Two\">\n"
                   u"<limit number=\"2\">\n"
                   u"<sort func=\"filename_asc\">\n"
                   u"<src folder=\"\\Home\"/>\n"
                   u"</sort>\n"
                   u"</limit>\n"
                   u"</vfolder>\n"
                   u"</folders>\n");
  CliResult all = Run({"vfolder"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> lines = Lines(all.out);
  ASSERT_EQ(lines.size(), 2u) << all.out;
  // In the file the source is the innermost element, but the listing starts with it. Only the
  // start of the line and the pattern are checked, not the wording between them.
  EXPECT_EQ(lines[0].rfind("Budget talk\tsrc \\Work", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("budget"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("Two\tsrc \\Home", 0), 0u) << lines[1];

  // The source takes in subfolders, so Call in Work/Sub is found too. Sorting goes by title and
  // not by path: Plan, Call, Budget. By descending path, "Work/Sub/Call.txt" would come before
  // "Work/Plan.txt".
  CliResult budget = Run({"vfolder", "Budget talk"});
  ASSERT_EQ(budget.status, 0) << budget.err;
  // Without "casesensitive" the case of letters is ignored; descending titles.
  EXPECT_EQ(budget.out,
            "nerlo://default/Work/Plan.txt\nnerlo://default/Work/Sub/Call.txt\n"
            "nerlo://default/Work/Budget.txt\n");

  // Home holds two notes, so a limit of 2 keeps both; the ".tdt" and ".doc" files there take up no
  // place. The output is compared unsorted because the order is part of the result.
  CliResult two = Run({"vfolder", "Two"});
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, "nerlo://default/Home/Garden.txt\nnerlo://default/Home/Shopping.txt\n");

  CliResult missing = Run({"vfolder", "Three"});
  // An unknown folder name counts as a failed run with status 1, while wrong use of options gives
  // 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such virtual folder: Three"), std::string::npos);
}

}  // namespace
