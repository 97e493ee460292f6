// What scripts rely on: grep's exit statuses, a note that cannot be searched
// reported with its location while the search goes on, the password file
// read once (so pipes and FIFOs work), host paths compared in canonical
// form, the virtual folder listing with every flag, and "nerlo-cli:" on
// every message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "CliTestSupport.h"
#include "foundation/Strings.h"
#include "support/RunawayPatterns.h"

namespace {

class CliConventionsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WriteRootFile("Work/Plan.txt", "Plan\r\nbudget review\r\n");
    WriteRootFile("Home/Garden.txt", "Garden\r\nroses\r\n");
  }
  // A file that starts as an encrypted note but breaks off.
  void WriteDamagedNote(const std::string& relative) {
    WriteRootFile(relative, std::string("BF01") + std::string(5, '\x7f'));
  }
};

// Every line of standard error begins with the tool's name.
void ExpectOwnPrefix(const std::string& err) {
  std::size_t start = 0;
  while (start < err.size()) {
    EXPECT_EQ(err.compare(start, 11, "nerlo-cli: "), 0) << err;
    const std::size_t end = err.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

TEST_F(CliConventionsTest, GrepExitStatusIsGreps) {
  const RunawayPattern runaway = RunawayPatterns().front();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"something listed", {"grep", "budget"}, 0},
      {"nothing listed", {"grep", "xyzzy"}, 1},
      {"nothing listed inverted", {"grep", "--invert", "e"}, 1},
      {"malformed pattern", {"grep", "a(b"}, 2},
      {"missing folder", {"grep", "budget", "Nowhere"}, 2},
      {"missing root", {"--root", hostDir + "/nowhere", "grep", "budget"}, 2},
      {"unknown option", {"grep", "--fast", "budget"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliResult r = c.args[0] == "--root" ? RunRaw(c.args) : Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    ExpectOwnPrefix(r.err);
  }
}

TEST_F(CliConventionsTest, UnsearchableNoteIsReportedAndTheSearchGoesOn) {
  // A broken encrypted note and a note the pattern cannot be searched in,
  // between notes that match.
  WriteDamagedNote("Home/Broken.chi");
  for (const RunawayPattern& c : RunawayPatterns()) {
    SCOPED_TRACE(c.name);
    WriteRootFile("Home/Runaway.txt", c.note);
    WriteRootFile("Work/Hit.txt", "budget\r\n" + c.note);
    const std::string pattern = ToUtf8(c.pattern) + "|budget";
    CliResult r = RunWithPassword("pw", {"grep", "--encrypted", pattern});
    EXPECT_EQ(r.status, 2) << r.err;
    // Every other note was searched: the ones that match are listed.
    EXPECT_NE(r.out.find("nerlo://default/Work/Plan.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nerlo://default/Work/Hit.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Can't open memo: nerlo://default/Home/Broken.chi: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Pattern too complex. Search stopped: nerlo://default/Home/Runaway.txt"),
              std::string::npos)
        << r.err;
    ExpectOwnPrefix(r.err);
  }
}

TEST_F(CliConventionsTest, PasswordFileIsReadOnce) {
  ASSERT_EQ(RunWithPassword("pw", {"encrypt", "Work/Plan.txt"}).status, 0);
  // Standard input as the password file: a pipe, which can be read once.
  CliResult piped = Run({"--password-file", "/dev/stdin", "grep", "--encrypted", "budget"}, "pw\n");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "nerlo://default/Work/Plan.chi\n");

  // A FIFO, written once by another process (as <(echo pw) is).
  const std::string fifo = hostDir + "/pw.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd >= 0 && write(fd, "pw\n", 3) == 3) _exit(0);
    _exit(1);
  }
  CliResult fromFifo = Run({"--password-file", fifo, "cat", "Work/Plan.chi"});
  kill(writer, SIGKILL);  // in case the tool never opened the FIFO
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
  EXPECT_EQ(fromFifo.out, "Plan\nbudget review\n");
}

TEST_F(CliConventionsTest, HostPathsAreComparedInCanonicalForm) {
  std::filesystem::create_directory_symlink(rootDir, hostDir + "/link");
  struct Case {
    const char* name;
    std::string root;  // --root as given; the child runs in hostDir
    std::vector<std::string> command;
    int status;
    const char* out;  // expected standard output, or the start of the error
  } cases[] = {
      {"relative root", "./root", {"cat", rootDir + "/Work/Plan.txt"}, 0, "Plan\n"},
      {"doubled slashes", hostDir + "//root/", {"cat", rootDir + "//Work//Plan.txt"}, 0, "Plan\n"},
      {"root through a link", hostDir + "/link", {"cat", rootDir + "/Work/Plan.txt"}, 0, "Plan\n"},
      {"operand through a link", rootDir, {"cat", hostDir + "/link/Work/Plan.txt"}, 0, "Plan\n"},
      {"dot segments", rootDir, {"cat", rootDir + "/Home/../Work/./Plan.txt"}, 0, "Plan\n"},
      {"root itself", hostDir + "/link", {"grep", "roses", rootDir}, 0, "nerlo://default/Home/"},
      {"root with a slash", rootDir, {"list", rootDir + "/"}, 0, "folder\t"},
      {"outside", rootDir, {"cat", hostDir + "/password"}, 1, "Not below the root folder"},
      {"beside with a common prefix", rootDir, {"list", rootDir + "2"}, 1, "Not below the root"},
  };
  std::filesystem::create_directories(rootDir + "2");
  WriteHostFile("password", "x\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--root", c.root};
    args.insert(args.end(), c.command.begin(), c.command.end());
    CliResult r = RunRaw(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& shown = c.status == 0 ? r.out : r.err;
    EXPECT_NE(shown.find(c.out), std::string::npos) << shown;
  }
}

TEST_F(CliConventionsTest, VirtualFolderListingShowsEveryFlag) {
  const std::u16string xml =
      u"<?xml version='1.0' encoding='UTF-16'?>\n"
      u"<folders>\n"
      u"<vfolder name=\"All flags\">\n"
      u"<timestamp days=\"3\" older='True'>\n"
      u"<grep pattern=\"x\" casesensitive='True' filenameonly='True' not='True'>\n"
      u"<src folder=\"\\Work\" checkencrypt='True'/>\n"
      u"</grep>\n"
      u"</timestamp>\n"
      u"</vfolder>\n"
      u"<vfolder name=\"No flags\">\n"
      u"<grep pattern=\"y\">\n"
      u"<src folder=\"\"/>\n"
      u"</grep>\n"
      u"</vfolder>\n"
      u"</folders>\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : xml) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  WriteHostFile("program/vfolder.xml", bytes);
  CliResult r = Run({"vfolder"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "All flags\tsrc \\Work (encrypted too) | Find: x [casesensitive filenameonly not] | "
            "Last update: Older than 3 day before\n"
            "No flags\tsrc \\ | Find: y\n");
}

TEST_F(CliConventionsTest, VirtualFolderRunGivenUpOnSaysWhy) {
  const RunawayPattern runaway = RunawayPatterns().front();
  WriteRootFile("Work/Runaway.txt", runaway.note);
  std::u16string xml =
      u"<?xml version='1.0' encoding='UTF-16'?>\n<folders>\n<vfolder name=\"Slow\">\n<grep "
      u"pattern=\"" +
      runaway.pattern + u"\">\n<src folder=\"\\Work\"/>\n</grep>\n</vfolder>\n</folders>\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : xml) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  WriteHostFile("program/vfolder.xml", bytes);
  CliResult r = Run({"vfolder", "Slow"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "nerlo-cli: Pattern too complex. Search stopped: Slow\n");
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(CliConventionsTest, GrepHelpTellsOfLineEnds) {
  CliResult help = RunRaw({"grep", "--help"});
  ASSERT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("CR LF"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\\r?$"), std::string::npos) << help.out;
  // And the pattern it shows does what it says on a note.
  WriteRootFile("Done.txt", "Done\r\nall done\r\n");
  EXPECT_EQ(Run({"grep", "done$"}).status, 1);
  CliResult shown = Run({"grep", "done\\r?$"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "nerlo://default/Done.txt\n");
}

TEST_F(CliConventionsTest, CodePageWarningNamesTheTool) {
  setenv("NERLO_CODEPAGE", "77777", 1);
  CliResult r = Run({"grep", "budget"});
  unsetenv("NERLO_CODEPAGE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("nerlo-cli: NERLO_CODEPAGE=77777 ", 0), 0u) << r.err;
  ExpectOwnPrefix(r.err);
}

}  // namespace
