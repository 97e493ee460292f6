// encrypt, decrypt, passwords and the fingerprint, run as a process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "CliTestSupport.h"
#include "crypt/PasswordManager.h"
#include "foundation/SecureBuffer.h"
#include "platform/Registry.h"
#include "settings/Property.h"

namespace {

using Files = std::vector<std::string>;

// Read in the test's own process instead of through the tool, so it shows what a finished run
// really left in the settings. The query's result is dropped; a test that needs a value checks the
// size itself.
std::vector<std::uint8_t> StoredFingerprint() {
  RegistryKey key;
  std::vector<std::uint8_t> bytes;
  if (key.Create(kPropertyKey)) (void)key.QueryBinary(u"FingerPrint", &bytes);
  return bytes;
}

TEST_F(CliTest, EncryptThenCatGivesTheTextBackAndDecryptRestoresTheTxt) {
  const std::string text = "Secret plan\r\nmeet at noon\r\n";
  WriteRootFile("Work/Secret plan.txt", text);

  CliResult enc = RunWithPassword("pw one", {"encrypt", "Work/Secret plan.txt"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  EXPECT_EQ(enc.out, "nerlo://default/Work/Secret plan.chi\n");
  // The whole listing is compared, so a plain text file left beside the encrypted one would fail
  // here.
  EXPECT_EQ(RootFiles(), (Files{"Work/Secret plan.chi"}));
  EXPECT_EQ(ReadRootFile("Work/Secret plan.chi").substr(0, 4), "BF01");

  CliResult cat = RunWithPassword("pw one", {"cat", "nerlo://default/Work/Secret plan.chi"});
  ASSERT_EQ(cat.status, 0) << cat.err;
  EXPECT_EQ(cat.out, "Secret plan\nmeet at noon\n");

  CliResult dec = RunWithPassword("pw one", {"decrypt", "Work/Secret plan.chi"});
  ASSERT_EQ(dec.status, 0) << dec.err;
  EXPECT_EQ(dec.out, "nerlo://default/Work/Secret plan.txt\n");
  EXPECT_EQ(RootFiles(), (Files{"Work/Secret plan.txt"}));
  // Decrypting must give back the exact bytes, CR LF included, although cat above printed the same
  // note with bare LF.
  EXPECT_EQ(ReadRootFile("Work/Secret plan.txt"), text);
  // No password text reaches the output.
  for (const CliResult* r : {&enc, &cat, &dec}) {
    EXPECT_EQ(r->out.find("pw one"), std::string::npos);
    EXPECT_EQ(r->err.find("pw one"), std::string::npos);
  }
}

// The new file names come from each note's headline, not from the old name: a.txt holding "Alpha"
// becomes Alpha.chi, and decrypting gives Alpha.txt, not a.txt. Other/c.txt lies outside the
// folder and must keep both its name and its form.
TEST_F(CliTest, AWholeFolderIsEncryptedAndDecrypted) {
  WriteRootFile("Work/a.txt", "Alpha\r\n");
  WriteRootFile("Work/Sub/b.txt", "Beta\r\n");
  WriteRootFile("Other/c.txt", "Gamma\r\n");
  CliResult enc = RunWithPassword("pw", {"encrypt", "Work"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  EXPECT_EQ(enc.out, "nerlo://default/Work/\n");
  EXPECT_EQ(RootFiles(), (Files{"Other/c.txt", "Work/Alpha.chi", "Work/Sub/Beta.chi"}));
  CliResult dec = RunWithPassword("pw", {"decrypt", "nerlo://default/Work/"});
  ASSERT_EQ(dec.status, 0) << dec.err;
  EXPECT_EQ(RootFiles(), (Files{"Other/c.txt", "Work/Alpha.txt", "Work/Sub/Beta.txt"}));
}

TEST_F(CliTest, SafeFileNamesGiveRandomNamesAndTitlesFromTheText) {
  SetDword(u"UseSafeFileName", 1);
  WriteRootFile("Diary.txt", "Dear diary\r\n");
  CliResult enc = RunWithPassword("pw", {"encrypt", "Diary.txt"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  // The name is random, so only its shape can be checked: 16 digits and the extension .chs, where
  // an ordinary encrypted note gets .chi.
  EXPECT_TRUE(std::regex_match(enc.out, std::regex("nerlo://default/[0-9]{16}\\.chs\n")))
      << enc.out;
  // The tree's title of such a note is its headline, which needs the password.
  CliResult list = RunWithPassword("pw", {"list"});
  ASSERT_EQ(list.status, 0) << list.err;
  // The 21 characters are "encrypted" (9), a tab, "Dear diary" (10) and a tab.
  EXPECT_EQ(list.out.substr(0, 21), "encrypted\tDear diary\t");
  EXPECT_EQ(Run({"list"}).status, 1);  // no password to be had
}

TEST_F(CliTest, AWrongPasswordFailsAndChangesNothing) {
  WriteRootFile("Plan.txt", "Plan\r\nbody\r\n");
  ASSERT_EQ(RunWithPassword("right", {"encrypt", "Plan.txt"}).status, 0);
  // Taken after encrypting, as the reference that every failing command below is compared with.
  const std::string before = ReadRootFile("Plan.chi");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* message;
    int status;  // grep tells an error by 2
  } cases[] = {
      {"cat", {"cat", "Plan.chi"}, "", "Can't open memo: Plan.chi: wrong password (86)", 1},
      {"decrypt",
       {"decrypt", "Plan.chi"},
       "",
       "Decryption faield.(86): Plan.chi: wrong password",
       1},
      {"decrypt folder",
       {"decrypt", "nerlo://default/"},
       "",
       "Some files are not decrypted: nerlo://default/",
       1},
      {"save", {"save", "Plan.chi"}, "Replaced\n", "Can't open memo: Plan.chi: wrong password", 1},
      {"grep",
       {"grep", "--encrypted", "body"},
       "",
       "Can't open memo: nerlo://default/Plan.chi: wrong password",
       2},
  };
  // The cases share one note, so the checks on the listing and the bytes also make sure that each
  // case starts from the same state as the first. The save case matters most: it brings new text
  // on standard input, which must not replace a note that the password cannot open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliResult r = RunWithPassword("wrong", c.args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(RootFiles(), (Files{"Plan.chi"}));
    EXPECT_EQ(ReadRootFile("Plan.chi"), before);
  }
  // Without a password file there is no terminal to ask on.
  CliResult none = Run({"cat", "Plan.chi"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no terminal"), std::string::npos) << none.err;

  // The right one still opens it, and saving it keeps the password.
  CliResult saved = RunWithPassword("right", {"save", "Plan.chi"}, "Plan\nnew body\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  // Reading back with the old password shows that the saved text was encrypted under it again.
  EXPECT_EQ(RunWithPassword("right", {"cat", "Plan.chi"}).out, "Plan\nnew body\n");
}

TEST_F(CliTest, ARegisteredFingerprintIsCheckedBeforeReadingAndWriting) {
  CliResult reg = RunWithPassword("registered", {"fingerprint"});
  ASSERT_EQ(reg.status, 0) << reg.err;
  std::vector<std::uint8_t> print = StoredFingerprint();
  ASSERT_EQ(print.size(), 33u);
  EXPECT_EQ(print[0], 1);
  // The 10 is the length of "registered" without the terminating null, which is not part of the
  // password.
  SecureBytes password(reinterpret_cast<const std::uint8_t*>("registered"), 10);
  EXPECT_TRUE(PasswordManager::CheckFingerprint(print, password));

  // Writing with another password is refused; the plain note stays.
  WriteRootFile("a.txt", "Alpha\r\n");
  CliResult enc = RunWithPassword("other", {"encrypt", "a.txt"});
  EXPECT_EQ(enc.status, 1);
  EXPECT_NE(enc.err.find("Password doesn't match."), std::string::npos) << enc.err;
  // The file is still called a.txt, so the refusal came before the note was renamed or replaced;
  // the successful run below turns it into Alpha.chi.
  EXPECT_EQ(RootFiles(), (Files{"a.txt"}));

  ASSERT_EQ(RunWithPassword("registered", {"encrypt", "a.txt"}).status, 0);
  // Reading with another password asks first; without a terminal the
  // answer is No.
  CliResult cat = RunWithPassword("other", {"cat", "Alpha.chi"});
  EXPECT_EQ(cat.status, 1);
  EXPECT_NE(cat.err.find("Password doesn't match. Continue?"), std::string::npos) << cat.err;
  EXPECT_EQ(RunWithPassword("registered", {"cat", "Alpha.chi"}).out, "Alpha\n");

  // Replacing the fingerprint needs a confirmation on the terminal.
  CliResult again = RunWithPassword("new one", {"fingerprint"});
  EXPECT_EQ(again.status, 1);
  // With no terminal to confirm on, the stored bytes must stay as they were, not merely remain a
  // valid fingerprint.
  EXPECT_EQ(StoredFingerprint(), print);
}

TEST_F(CliTest, OnATerminalPasswordsAreAskedWithoutEchoAndQuestionsAnswered) {
  WriteRootFile("Hello.txt", "Hello\r\nworld\r\n");
  // Encrypting asks twice; two different entries ask again.
  CliResult enc = RunOnTerminal({"encrypt", "Hello.txt"}, {"first", "other", "first", "first"});
  // On a terminal the messages arrive in the same stream as the output, so this test looks for
  // both in out.
  ASSERT_EQ(enc.status, 0) << enc.out;
  EXPECT_NE(enc.out.find("Password doesn't match."), std::string::npos) << enc.out;
  EXPECT_NE(enc.out.find("nerlo://default/Hello.chi"), std::string::npos) << enc.out;
  EXPECT_EQ(enc.out.find("first"), std::string::npos) << "the password was echoed";

  // The note is encrypted with "first" but "registered" is what gets registered. The password that
  // opens the note is therefore one the fingerprint refuses, which is what brings up the question.
  ASSERT_EQ(RunOnTerminal({"fingerprint"}, {"registered", "registered"}).status, 0);
  // A password the fingerprint refuses: the question, answered Yes, lets
  // the read go on; No stops it.
  CliResult yes = RunOnTerminal({"cat", "Hello.chi"}, {"first", "y"});
  EXPECT_EQ(yes.status, 0) << yes.out;
  EXPECT_NE(yes.out.find("Continue? [y/N] "), std::string::npos) << yes.out;
  // The terminal turns each LF written to it into CR LF, hence the \r that cat does not print into
  // a pipe.
  EXPECT_NE(yes.out.find("Hello\r\nworld"), std::string::npos) << yes.out;
  CliResult no = RunOnTerminal({"cat", "Hello.chi"}, {"first", "n"});
  EXPECT_EQ(no.status, 1) << no.out;
  // The body is looked for because "Hello" is also part of the note's name and could appear
  // without any text being shown.
  EXPECT_EQ(no.out.find("world"), std::string::npos) << no.out;

  // Replacing the fingerprint after a Yes.
  const std::vector<std::uint8_t> old = StoredFingerprint();
  CliResult keep = RunOnTerminal({"fingerprint"}, {"n"});
  EXPECT_EQ(keep.status, 1) << keep.out;
  EXPECT_EQ(StoredFingerprint(), old);
  // The "y" answers the question about replacing; the new password is then entered twice, as for
  // encrypting.
  CliResult replace = RunOnTerminal({"fingerprint"}, {"y", "first", "first"});
  EXPECT_EQ(replace.status, 0) << replace.out;
  SecureBytes first(reinterpret_cast<const std::uint8_t*>("first"), 5);
  EXPECT_TRUE(PasswordManager::CheckFingerprint(StoredFingerprint(), first));
}

// A password file others may read or write draws a warning on standard
// error, as ssh gives for a key file, and is still used.
TEST_F(CliTest, ASharedPasswordFileIsWarnedAboutAndStillRead) {
  WriteRootFile("Plan.txt", "Plan\r\nbody\r\n");
  ASSERT_EQ(RunWithPassword("pw", {"encrypt", "Plan.txt"}).status, 0);
  const std::string file = hostDir + "/shared-password";
  struct Case {
    mode_t mode;
    // What counts is a permission for group or others: 0620 lets the group write and 0604 lets
    // others read, while 0700 gives everything to the owner alone and draws no warning.
    bool warned;
  } cases[] = {{0644, true},  {0620, true},  {0604, true},
               {0600, false}, {0400, false}, {0700, false}};
  for (const Case& c : cases) {
    // The trace prints the mode in decimal, so a failure for 0644 is shown as 420.
    SCOPED_TRACE(c.mode);
    WriteHostFile("shared-password", "pw\n");
    // Set explicitly after writing, because the mode a new file gets depends on the umask and
    // chmod's does not.
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    CliResult r = Run({"--password-file", file, "cat", "Plan.chi"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Plan\nbody\n");
    const bool warned = r.err.find("warning: the password file " + file) != std::string::npos;
    EXPECT_EQ(warned, c.warned) << r.err;
    if (c.warned) {
      char mode[8];
      // Four octal digits with the leading zero, as in "0644", to match the way the warning writes
      // the mode.
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
      EXPECT_NE(r.err.find(std::string("has mode ") + mode), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("pw\n"), std::string::npos);
  }
}

// A container cut short is reported as damaged, not as a wrong password.
TEST_F(CliTest, ACutContainerIsReportedAsDamaged) {
  WriteRootFile("Plan.txt", "Plan\r\nsome longer body text\r\n");
  ASSERT_EQ(RunWithPassword("pw", {"encrypt", "Plan.txt"}).status, 0);
  std::string bytes = ReadRootFile("Plan.chi");
  // Nine bytes are cut from the end, so the beginning that marks the file as an encrypted note
  // stays intact.
  WriteRootFile("Plan.chi", bytes.substr(0, bytes.size() - 9));
  // Both passwords must lead to the same message: even the right one must not hide the damage, and
  // the wrong one must not be blamed for it.
  for (const char* password : {"pw", "wrong"}) {
    SCOPED_TRACE(password);
    CliResult r = RunWithPassword(password, {"cat", "Plan.chi"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Can't open memo: Plan.chi: damaged file (1392)"), std::string::npos)
        << r.err;
  }
}

TEST_F(CliTest, SelfTestPasses) {
  // Started with RunRaw, so the self-test gets no arguments beyond its own name.
  CliResult r = RunRaw({"selftest"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
