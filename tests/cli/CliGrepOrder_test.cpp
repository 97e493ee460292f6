// grep writes each note as the search gives it, in the walk's order (each
// folder in its own listing order, a subfolder where the listing meets it)
// through a result of several blocks of output: plain notes, encrypted ones
// with and without the password, an unreadable note on the way, the host
// path form; a virtual folder run that fails half-way has written the notes
// before the failure when it reports it; output that cannot be written
// stops the search and says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "crypt/CryptManager.h"
#include "foundation/Strings.h"
#include "support/RunawayPatterns.h"

namespace {

namespace fs = std::filesystem;

class CliGrepOrderTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CryptManager crypt;
    ASSERT_TRUE(crypt.Init("pw", 2));
    // About 130 KiB of locations: the output goes out in several blocks.
    for (int f = 0; f < 4; ++f) {
      const std::string folder = "folder-" + std::to_string(f) + (f == 1 ? "/inner" : "");
      for (int n = 0; n < 500; ++n) {
        const std::string name = folder + "/a-note-whose-name-is-of-some-length-" + std::to_string(n);
        const bool hit = (n + f) % 3 == 0;
        const std::string text = hit ? "Title\r\na hit here\r\n" : "Title\r\nnothing\r\n";
        if (n % 50 == 7) {
          ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(),
                                            dir + u"\\root\\" + FromUtf8(name + ".chi")));
          if (hit) hits_.insert(name + ".chi");
        } else {
          WriteRootFile(name + ".txt", text);
          if (hit) hits_.insert(name + ".txt");
        }
      }
    }
    WriteRootFile("folder-1/top.txt", "hit");
    hits_.insert("folder-1/top.txt");
  }

  // The notes below `relative` ("" the root) in the walk's order.
  void Walk(const std::string& relative, bool encrypted, std::vector<std::string>& notes) const {
    for (const fs::directory_entry& entry : fs::directory_iterator(rootDir + "/" + relative)) {
      const std::string name = relative + entry.path().filename().string();
      if (entry.is_directory()) {
        Walk(name + "/", encrypted, notes);
      } else if (name.ends_with(".txt") || (encrypted && name.ends_with(".chi"))) {
        notes.push_back(name);
      }
    }
  }
  std::vector<std::string> WalkOrder(bool encrypted) const {
    std::vector<std::string> notes;
    Walk("", encrypted, notes);
    return notes;
  }

  // nerlo-cli grep hit with standard output on /dev/full; its status and
  // standard error.
  int RunIntoFullDevice(std::string& err) {
    const std::string errFile = hostDir + "/err";
    const std::string command = "'" + programDir + "/nerlo-cli' --root '" + rootDir +
                                "' grep hit >/dev/full 2>'" + errFile + "' </dev/null";
    const int status = std::system(command.c_str());
    err = ReadHostFile("err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::set<std::string> hits_;  // the notes that hold "hit"
};

std::string Lines(const std::vector<std::string>& notes, const std::string& prefix,
                  char end = '\n') {
  std::string text;
  for (const std::string& note : notes) text += prefix + note + end;
  return text;
}

TEST_F(CliGrepOrderTest, NotesComeInTheWalksOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool password;
    bool encrypted;    // encrypted notes are walked
    bool invert;
    bool broken;       // an encrypted note that cannot be read lies on the way
    bool hostPaths;    // --paths --null
    int status;
  } cases[] = {
      {"plain", {"grep", "hit"}, false, false, false, false, false, 0},
      {"inverted", {"grep", "--invert", "hit"}, false, false, true, false, false, 0},
      {"encrypted with the password", {"grep", "--encrypted", "hit"}, true, true, false, false,
       false, 0},
      // Each encrypted note is reported and left out; the others come.
      {"encrypted without a password", {"grep", "--encrypted", "hit"}, false, true, false, false,
       false, 2},
      {"an unreadable note", {"grep", "--encrypted", "hit"}, true, true, false, true, false, 2},
      {"host paths", {"grep", "--paths", "--null", "hit"}, false, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.broken) WriteRootFile("folder-2/broken.chi", std::string("BF01") + std::string(5, '\x7f'));
    std::vector<std::string> expected;
    for (const std::string& note : WalkOrder(c.encrypted)) {
      const bool readable = note.ends_with(".txt") || (c.password && note != "folder-2/broken.chi");
      if (readable && hits_.contains(note) != c.invert) expected.push_back(note);
    }
    ASSERT_GT(expected.size(), 600u);
    CliResult r = c.password ? RunWithPassword("pw", c.args) : Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.hostPaths) {
      EXPECT_EQ(r.out, Lines(expected, rootDir + "/", '\0'));
    } else {
      EXPECT_EQ(r.out, Lines(expected, "nerlo://default/"));
    }
    if (c.broken) {
      EXPECT_NE(r.err.find("Can't open memo: nerlo://default/folder-2/broken.chi: "),
                std::string::npos)
          << r.err;
      fs::remove(rootDir + "/folder-2/broken.chi");
    }
  }
}

TEST_F(CliGrepOrderTest, RunFailingHalfWayHasWrittenTheNotesBeforeIt) {
  // The note the search gives up on lies in the folder listed last, so the
  // notes of every other folder come before it.
  std::string last;
  for (const fs::directory_entry& entry : fs::directory_iterator(rootDir)) {
    last = entry.path().filename().string();
  }
  const RunawayPattern runaway = RunawayPatterns().front();
  WriteRootFile(last + "/runaway.txt", runaway.note);
  std::vector<std::string> expected;
  for (const std::string& note : WalkOrder(false)) {
    if (note == last + "/runaway.txt") break;
    if (hits_.contains(note)) expected.push_back(note);
  }
  ASSERT_GT(expected.size(), 400u);
  const std::u16string xml = u"<?xml version='1.0' encoding='UTF-16'?>\n<folders>\n"
                             u"<vfolder name=\"Half\">\n<grep pattern=\"" +
                             runaway.pattern +
                             u"|hit\">\n<src folder=\"\"/>\n</grep>\n</vfolder>\n</folders>\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : xml) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  WriteHostFile("program/vfolder.xml", bytes);
  CliResult r = Run({"vfolder", "Half"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "nerlo-cli: Pattern too complex. Search stopped: Half\n");
  EXPECT_EQ(r.out, Lines(expected, "nerlo://default/"));
}

TEST_F(CliGrepOrderTest, OutputThatCannotBeWrittenStopsTheSearch) {
  std::string err;
  EXPECT_EQ(RunIntoFullDevice(err), 2);
  EXPECT_EQ(err, "nerlo-cli: Can't write the result\n");
}

}  // namespace
