// Where "vfolder.xml" and "NerloMsg.txt" are looked for: beside the
// executable for a build tree or a portable copy, in the user's folders and
// the install's data folder for an installed program.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ProgramFiles.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

class ProgramFilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* home = std::getenv("HOME");
    savedHome_ = home ? home : "";
    MakeHostDir("usr/bin");
    program = dir + u"\\usr\\bin";
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    TempDirTest::TearDown();
  }

  std::u16string program;  // inside form, no trailing "\"

 private:
  std::string savedHome_;
};

TEST_F(ProgramFilesTest, UserFoldersFollowTheXdgVariables) {
  struct Case {
    const char* variable;
    const char* value;  // nullptr: unset
    std::string config;
    std::string data;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/cfg", "/cfg/marnwick", "/home/ann/.local/share/nerlo"},
      {"XDG_CONFIG_HOME", "/cfg//", "/cfg/marnwick", "/home/ann/.local/share/nerlo"},
      // Relative and empty values are ignored, as the XDG rules say.
      {"XDG_CONFIG_HOME", "cfg", "/home/ann/.config/marnwick", "/home/ann/.local/share/nerlo"},
      {"XDG_CONFIG_HOME", "", "/home/ann/.config/marnwick", "/home/ann/.local/share/nerlo"},
      {"XDG_DATA_HOME", "/srv/data", "/home/ann/.config/marnwick", "/srv/data/nerlo"},
      {"XDG_DATA_HOME", "data", "/home/ann/.config/marnwick", "/home/ann/.local/share/nerlo"},
      {"XDG_DATA_HOME", nullptr, "/home/ann/.config/marnwick", "/home/ann/.local/share/nerlo"},
  };
  setenv("HOME", "/home/ann", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    if (c.value) setenv(c.variable, c.value, 1);
    EXPECT_EQ(UserConfigFolder(), c.config);
    EXPECT_EQ(UserDataFolder(), c.data);
  }
}

TEST_F(ProgramFilesTest, VFolderFileBesideTheProgramOnlyWhenOneThereCanBeReplaced) {
  const std::u16string beside = program + u"\\vfolder.xml";
  const std::u16string user = dir + u"\\config\\marnwick\\vfolder.xml";
  // An installed program: nothing beside it, the user's file is used (and
  // its folder is not made just by asking).
  EXPECT_EQ(VFolderFilePathFor(program), user);
  EXPECT_FALSE(HostExists("config/marnwick"));
  // A folder of that name is no file to replace.
  MakeHostDir("usr/bin/vfolder.xml");
  EXPECT_EQ(VFolderFilePathFor(program), user);
  RemoveTree(hostDir + "/usr/bin/vfolder.xml");
  // A build tree or a portable copy that has one keeps it beside itself.
  WriteHostFile("usr/bin/vfolder.xml", "<folders/>");
  EXPECT_EQ(VFolderFilePathFor(program), beside);
}

TEST_F(ProgramFilesTest, ReadOnlyVFolderFileBesideTheProgramIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::u16string user = dir + u"\\config\\marnwick\\vfolder.xml";
  WriteHostFile("usr/bin/vfolder.xml", "<folders/>");
  const std::string file = hostDir + "/usr/bin/vfolder.xml";
  const std::string folder = hostDir + "/usr/bin";
  chmod(file.c_str(), 0444);
  EXPECT_EQ(VFolderFilePathFor(program), user);
  // A writable file in a folder that is not: the save's temporary file
  // could not be made beside it.
  chmod(file.c_str(), 0644);
  chmod(folder.c_str(), 0555);
  EXPECT_EQ(VFolderFilePathFor(program), user);
  chmod(folder.c_str(), 0755);
}

TEST_F(ProgramFilesTest, MessageFileLookedForBesideThenUserThenInstall) {
  const std::vector<std::u16string> candidates = MessageFileCandidatesFor(program);
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], program + u"\\NerloMsg.txt");
  EXPECT_EQ(candidates[1], dir + u"\\data\\nerlo\\NerloMsg.txt");
  // share/nerlo of the prefix the program sits in, without ".." steps.
  EXPECT_EQ(candidates[2], dir + u"\\usr\\share\\nerlo\\NerloMsg.txt");
  EXPECT_EQ(InstalledDataFolderFor(program), dir + u"\\usr\\share\\nerlo");
}

TEST_F(ProgramFilesTest, CreateParentFoldersMakesPrivateFolders) {
  const std::u16string path = dir + u"\\config\\marnwick\\vfolder.xml";
  ASSERT_TRUE(CreateParentFolders(path));
  struct stat st {};
  ASSERT_EQ(stat((hostDir + "/config/marnwick").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(HostExists("config/marnwick/vfolder.xml"));
  // Already there: nothing to do.
  EXPECT_TRUE(CreateParentFolders(path));
  // A file where a folder must go.
  WriteHostFile("blocked", "x");
  EXPECT_FALSE(CreateParentFolders(dir + u"\\blocked\\sub\\vfolder.xml"));
}

}  // namespace
