// Wrong uses and bad input: one message on standard error, the exit status,
// and nothing changed on disk.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

// Runs the command line tool with wrong input and checks what the user sees: the exit status, one
// line on standard error, nothing on standard output. The table's cases share one root folder with
// a note and a .doc file, and both are checked again after each run, so a case that changes
// something fails under its own trace name. The second test covers the help texts and the version
// line, which must succeed without a root.
TEST_F(CliTest, BadInputIsReportedAndChangesNothing) {
  WriteRootFile("Work/Plan.txt", "Plan\r\n");
  WriteRootFile("Work/readme.doc", "doc");
  // In the table, status 2 goes with a command line that is wrong in itself, 1 with a location,
  // folder or file that fails. The message need only occur somewhere in the error text.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool withRoot;
    int status;
    const char* message;
  } cases[] = {
      {"no command", {}, true, 2, "no command given"},
      {"unknown command", {"frobnicate"}, true, 2, "unknown command 'frobnicate'"},
      {"unknown option", {"list", "--fast"}, true, 2, "unknown option '--fast'"},
      {"grep option elsewhere", {"cat", "-i", "Work/Plan.txt"}, true, 2, "does not apply"},
      {"missing operand", {"cat"}, true, 2, "'cat' is missing an operand"},
      {"extra operand", {"cat", "a.txt", "b.txt"}, true, 2, "unexpected operand 'b.txt'"},
      {"root without value", {"list", "--root"}, false, 2, "needs a value"},
      {"unknown note", {"cat", "Work/None.txt"}, true, 1, "Can't open memo: Work/None.txt"},
      {"unknown location", {"cat", "nerlo://default/Work/None.txt"}, true, 1, "no such file (2)"},
      {"unknown folder", {"list", "Nowhere"}, true, 1, "Folder doesn't exist: Nowhere"},
      {"folder for a note", {"cat", "Work"}, true, 1, "Not a memo but a folder: Work"},
      {"note for a folder", {"list", "Work/Plan.txt"}, true, 1, "Not a folder but a memo"},
      {"not a note", {"cat", "Work/readme.doc"}, true, 1, "Not a memo: Work/readme.doc"},
      {"out of the root", {"cat", "Work/../../x.txt"}, true, 1, "Not a location of the note"},
      {"other repository", {"list", "nerlo://@vfolder/"}, true, 1, "Not a location of the note"},
      {"malformed pattern", {"grep", "a(b"}, true, 2, "Generate pattern failed: "},
      {"missing root",
       {"--root", "/nonexistent/notes", "list"},
       false,
       1,
       "Root folder doesn't exist: /nonexistent/notes"},
      {"missing password file",
       {"--password-file", "/nonexistent/pw", "cat", "Work/Plan.txt"},
       true,
       1,
       "Can't read the password file"},
      {"save into a folder", {"save", "Work"}, true, 1, "Not a memo but a folder"},
      {"new into a note", {"new", "Work/Plan.txt"}, true, 1, "Not a folder but a memo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "Changed\n" differs from the note's "Plan\r\n", so a run that stored it in the note would
    // fail the last check.
    CliResult r = c.withRoot ? Run(c.args, "Changed\n") : RunRaw(c.args, "Changed\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One line, beginning with the tool's name.
    EXPECT_EQ(r.err.rfind("nerlo-cli: ", 0), 0u) << r.err;
    // The first line break must be the last character, so a second line fails. On empty text both
    // sides are npos and this passes; the message check above catches that.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(RootFiles(), (std::vector<std::string>{"Work/Plan.txt", "Work/readme.doc"}));
    EXPECT_EQ(ReadRootFile("Work/Plan.txt"), "Plan\r\n");
  }
}

TEST_F(CliTest, HelpAndVersion) {
  CliResult tool = RunRaw({"--help"});
  EXPECT_EQ(tool.status, 0);
  // rfind with position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(tool.out.rfind("Usage: nerlo-cli ", 0), 0u);
  for (const char* command : {"list", "cat", "new", "save", "encrypt", "decrypt", "grep", "vfolder",
                              "fingerprint", "selftest"}) {
    SCOPED_TRACE(command);
    EXPECT_NE(tool.out.find(std::string("  ") + command), std::string::npos);
    // Help needs no root folder and touches nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{command, "--help"}, {"help", command}}) {
      CliResult r = RunRaw(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.rfind(std::string("Usage: nerlo-cli ") + command, 0), 0u) << r.out;
    }
  }
  CliResult version = RunRaw({"--version"});
  EXPECT_EQ(version.status, 0);
  // Compared as a whole, so a new version number has to be entered here too.
  EXPECT_EQ(version.out, "nerlo-cli version 1.13\n");
}

}  // namespace
