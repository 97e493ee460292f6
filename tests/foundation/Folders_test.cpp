/*
 * Runs the folder walk and the operations on whole folders against real files in a temporary
 * directory. A recording scanner writes down each callback with the path at that moment, which
 * shows the order of the walk and how a stop unwinds it. The delete, copy, move and rename tests
 * set up a small tree, make one call and then look at the result, the last error and what is left
 * on disk. Armed faults stand in for disk failures. The last test covers reading, writing and
 * truncating a single file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/CopyFolderScanner.h"
#include "foundation/DeleteFolderScanner.h"
#include "foundation/DirectoryScanner.h"
#include "foundation/DiskFile.h"
#include "foundation/FolderOps.h"
#include "foundation/NoteType.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "support/TestSupport.h"

namespace {

// A name needs something before its extension: ".txt" gives 0 while "a.txt" gives 1. Case does not
// matter, and only the final extension counts, so "a.txt.tdt" is 3 and not 1.
TEST(GetNoteType, TellsTheKindByTheLastFourCharacters) {
  struct {
    const char16_t* name;
    int type;
  } cases[] = {
      {u"a.txt", 1},     {u"Plan.TXT", 1}, {u"a.chi", 2},  {u"0123.ChS", 2},
      {u"a.txt.tdt", 3}, {u".txt", 0},     {u"txt", 0},    {u"a.png", 0},
      {u"a.txt~", 0},    {u"atxt", 0},     {u"a.text", 0}, {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetNoteType(c.name), c.type) << ToUtf8(c.name);
}

// Records every step with the current path at that moment, relative to the
// walked folder.
class RecordingScanner : public DirectoryScanner {
 public:
  // The prefix that Rel() cuts off, with its closing backslash. It must be set before the scan and
  // be a true prefix of the walked paths, since Rel() cuts by length alone.
  std::u16string base;
  std::vector<std::u16string> steps;
  // Empty means that the walk is not stopped, as no file has an empty name.
  std::u16string stopAtFile;

 protected:
  std::u16string Rel() const { return currentPath_.substr(base.size()); }
  void OnBegin() override { steps.push_back(u"begin " + Rel()); }
  void OnEnd() override { steps.push_back(u"end " + Rel()); }
  void PreDirectory(std::u16string_view name) override {
    steps.push_back(u"pre " + std::u16string(name) + u" " + Rel());
  }
  void PostDirectory(std::u16string_view name) override {
    steps.push_back(u"post " + std::u16string(name) + u" " + Rel());
  }
  void OnFile(std::u16string_view name) override {
    steps.push_back(u"file " + std::u16string(name) + u" " + Rel());
    // Stops only after the step has been recorded, so the stopping file itself appears in the
    // list.
    if (name == stopAtFile) Stop();
  }
};

class FolderTest : public TempDirTest {
 protected:
  // The code under test gets paths with backslashes below dir, while the host helpers take slashes
  // relative to the same directory.
  std::u16string Inside(const std::u16string& relative) const { return dir + u"\\" + relative; }
  std::vector<std::u16string> Walk(const std::u16string& path, DWORD flags,
                                   const std::u16string& stopAt = {}, bool* result = nullptr) {
    RecordingScanner s;
    s.base = dir + u"\\";
    s.stopAtFile = stopAt;
    s.Init(path, flags);
    bool ok = s.Scan();
    if (result) *result = ok;
    return s.steps;
  }
};

TEST_F(FolderTest, WalkVisitsEveryEntryWithTheCurrentPathOfEachStep) {
  WriteHostFile("top/a.txt", "a");
  WriteHostFile("top/sub/b.chi", "b");
  auto steps = Walk(Inside(u"top"), 0);
  // Begin and end, one step for a.txt, and three for the subfolder: pre, its file, post.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.front(), u"begin top\\");
  EXPECT_EQ(steps.back(), u"end top\\");
  std::vector<std::u16string> middle(steps.begin() + 1, steps.end() - 1);
  // Listing order is the file system's; the subfolder's steps stay together.
  auto pre = std::find(middle.begin(), middle.end(), u"pre sub top\\sub\\");
  ASSERT_NE(pre, middle.end());
  ASSERT_LT(pre + 2, middle.end());
  EXPECT_EQ(*(pre + 1), u"file b.chi top\\sub\\b.chi");
  EXPECT_EQ(*(pre + 2), u"post sub top\\sub\\");
  EXPECT_NE(std::find(middle.begin(), middle.end(), u"file a.txt top\\a.txt"), middle.end());
}

TEST_F(FolderTest, InitDropsEveryTrailingBackslash) {
  WriteHostFile("top/a.txt", "a");
  WriteHostFile("top/sub/b.txt", "b");
  // Compares the full list of steps, so a leftover backslash would show in the recorded paths as
  // well as in a failed walk.
  auto plain = Walk(Inside(u"top"), 0);
  EXPECT_EQ(Walk(Inside(u"top\\"), 0), plain);
  EXPECT_EQ(Walk(Inside(u"top\\\\"), 0), plain);
}

TEST_F(FolderTest, FlagsSkipSubfoldersOrFiles) {
  WriteHostFile("top/a.txt", "a");
  WriteHostFile("top/sub/b.txt", "b");
  EXPECT_EQ(Walk(Inside(u"top"), DirectoryScanner::kSkipSubfolders),
            (std::vector<std::u16string>{u"begin top\\", u"file a.txt top\\a.txt", u"end top\\"}));
  EXPECT_EQ(Walk(Inside(u"top"), DirectoryScanner::kSkipFiles),
            (std::vector<std::u16string>{u"begin top\\", u"pre sub top\\sub\\",
                                         u"post sub top\\sub\\", u"end top\\"}));
}

TEST_F(FolderTest, AStopEndsTheWalkAtOnceAndScanReportsIt) {
  WriteHostFile("top/sub/stop.txt", "x");
  WriteHostFile("top/sub/z1.txt", "x");
  WriteHostFile("top/sub/z2.txt", "x");
  WriteHostFile("top/z3.txt", "x");
  bool ok = true;
  auto steps = Walk(Inside(u"top"), 0, u"stop.txt", &ok);
  EXPECT_FALSE(ok);
  auto stop = std::find(steps.begin(), steps.end(), u"file stop.txt top\\sub\\stop.txt");
  ASSERT_NE(stop, steps.end());
  // After the stop only the closing steps run, with the paths cut back.
  std::vector<std::u16string> rest(stop + 1, steps.end());
  // Files listed before stop.txt may or may not appear, depending on the file system, so only the
  // steps after it are compared. Folders already entered still get their closing call, from the
  // inside out.
  EXPECT_EQ(rest, (std::vector<std::u16string>{u"post sub top\\sub\\", u"end top\\"}));
}

TEST_F(FolderTest, DeleteFolderRemovesNotesViewStatesAndSubfolders) {
  WriteHostFile("top/a.txt", "a");
  WriteHostFile("top/a.txt.tdt", "caret");
  WriteHostFile("top/sub/b.chi", "BF01");
  WriteHostFile("top/sub/deeper/c.CHS", "BF01");
  MakeHostDir("top/empty");
  WriteHostFile("keep.txt", "outside");
  ASSERT_TRUE(DeleteFolder(Inside(u"top\\")));
  EXPECT_FALSE(HostExists("top"));
  EXPECT_TRUE(HostExists("keep.txt"));
}

TEST_F(FolderTest, DeleteFolderStopsAtAForeignFileAndKeepsTheFolder) {
  // The foreign file is tried at the top and in a subfolder. Whether the notes beside it are
  // already gone depends on the listing order, so that is left unchecked.
  for (const char* picture : {"top/photo.png", "top/sub/photo.jpg"}) {
    WriteHostFile("top/a.txt", "a");
    WriteHostFile("top/sub/b.txt", "b");
    WriteHostFile(picture, "\x89PNG");
    // Clears the error, so the code read below comes from this call and not from an earlier pass.
    SetLastError(0);
    EXPECT_FALSE(DeleteFolder(Inside(u"top"))) << picture;
    EXPECT_EQ(GetLastError(), kErrorForeignFile) << picture;
    EXPECT_TRUE(HostExists("top")) << picture;
    EXPECT_TRUE(HostExists(picture)) << picture;
    RemoveTree(hostDir + "/top");
  }
}

TEST_F(FolderTest, DeleteFolderScannerNamesTheFileThatStoppedIt) {
  WriteHostFile("top/sub/photo.png", "x");
  DeleteFolderScanner s;
  s.Init(Inside(u"top"), 0);
  EXPECT_FALSE(s.Scan());
  // The full path of the file is kept, so a caller can tell the user which one was in the way.
  EXPECT_EQ(s.FailedPath(), Inside(u"top\\sub\\photo.png"));
}

TEST_F(FolderTest, DeleteFolderReportsFailedRemovals) {
  struct {
    FaultOp op;
    DWORD error;
  } cases[] = {
      {FaultOp::Delete, kErrorRemoveFileFailed},
      {FaultOp::RemoveDirectory, kErrorRemoveDirectoryFailed},
  };
  for (const auto& c : cases) {
    WriteHostFile("top/a.txt", "a");
    // The first operation of this kind fails with access denied, but DeleteFolder reports its own
    // code, which tells a file that would not go from a directory that would not.
    ArmFault(c.op, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFolder(Inside(u"top")));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(HostExists("top"));
    // Faults must be off before the tree is removed, and before the next case builds its own.
    DisarmFaults();
    RemoveTree(hostDir + "/top");
  }
}

TEST_F(FolderTest, CopyFolderCopiesEveryFileAndFolder) {
  WriteHostFile("src/a.txt", "plain");
  WriteHostFile("src/photo.png", "png");
  WriteHostFile("src/sub/b.chi", "BF01");
  MakeHostDir("src/sub/empty");
  MakeHostDir("dst");
  // The target names the copy itself, not the folder to put it in. Its parent dst has to be there,
  // as it is here.
  ASSERT_TRUE(CopyFolder(Inside(u"src"), Inside(u"dst\\src\\")));
  EXPECT_EQ(ReadHostFile("dst/src/a.txt"), "plain");
  EXPECT_EQ(ReadHostFile("dst/src/photo.png"), "png");
  EXPECT_EQ(ReadHostFile("dst/src/sub/b.chi"), "BF01");
  EXPECT_TRUE(HostExists("dst/src/sub/empty"));
  EXPECT_EQ(ReadHostFile("src/a.txt"), "plain");  // the source stays
}

TEST_F(FolderTest, CopyFolderOntoAnExistingFolderCopiesNothing) {
  WriteHostFile("src/a.txt", "new");
  WriteHostFile("dst/src/old.txt", "old");
  // An existing target is refused before anything is copied; the two folders are not merged.
  EXPECT_FALSE(CopyFolder(Inside(u"src"), Inside(u"dst\\src\\")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(HostExists("dst/src/a.txt"));
  EXPECT_EQ(ReadHostFile("dst/src/old.txt"), "old");
}

TEST_F(FolderTest, CopyFolderOfAMissingSourceMakesNoEmptyCopy) {
  WriteHostFile("note.txt", "n");
  EXPECT_FALSE(CopyFolder(Inside(u"gone"), Inside(u"dst")));
  // A file given as the source is refused like a missing folder, with ERROR_DIRECTORY, and the
  // target folder is not made first.
  EXPECT_FALSE(CopyFolder(Inside(u"note.txt"), Inside(u"dst")));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(HostExists("dst"));
}

TEST_F(FolderTest, CopyFolderStopsAtTheFirstFailedCopyAndKeepsWhatWasCopied) {
  WriteHostFile("src/a.txt", "a");
  WriteHostFile("src/b.txt", "b");
  // The second copy fails. Either file may be listed first, so the test checks that exactly one of
  // the two arrived, not which one.
  ArmFault(FaultOp::Copy, 2, ERROR_DISK_FULL);
  EXPECT_FALSE(CopyFolder(Inside(u"src"), Inside(u"dst")));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(int(HostExists("dst/a.txt")) + int(HostExists("dst/b.txt")), 1);
}

TEST_F(FolderTest, MoveFolderKeepsItsNameAndRefusesAnExistingTarget) {
  WriteHostFile("a/work/n.txt", "n");
  MakeHostDir("b");
  // Unlike for CopyFolder, the target here is the new parent: moving a\work to b gives b\work.
  ASSERT_TRUE(MoveFolder(Inside(u"a\\work\\"), Inside(u"b\\")));
  EXPECT_EQ(ReadHostFile("b/work/n.txt"), "n");
  EXPECT_FALSE(HostExists("a/work"));

  WriteHostFile("a/work/m.txt", "m");
  // b\work exists from the first move, so the new a\work must stay where it is with its file.
  EXPECT_FALSE(MoveFolder(Inside(u"a\\work"), Inside(u"b")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadHostFile("a/work/m.txt"), "m");
  EXPECT_FALSE(HostExists("b/work/m.txt"));
}

TEST_F(FolderTest, RenameFolder) {
  WriteHostFile("top/old/n.txt", "n");
  MakeHostDir("top/taken");
  // The new name must be a single folder name. Separators and ".." are refused, because they would
  // move the folder elsewhere instead of renaming it.
  struct {
    const char16_t* name;
    DWORD error;
  } refused[] = {
      {u"", ERROR_NO_DATA},
      {u"taken", ERROR_ALREADY_EXISTS},
      {u"..\\escaped", ERROR_INVALID_NAME},
      {u"a/b", ERROR_INVALID_NAME},
      {u"..", ERROR_INVALID_NAME},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(RenameFolder(Inside(u"top\\old\\"), c.name)) << ToUtf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << ToUtf8(c.name);
    // Checked after each refusal, as the next case and the final rename start from the same
    // folder.
    EXPECT_TRUE(HostExists("top/old/n.txt"));
  }
  // Characters the file-name filter would drop are kept as typed.
  ASSERT_TRUE(RenameFolder(Inside(u"top\\old\\"), u"New, name;"));
  EXPECT_EQ(ReadHostFile("top/New, name;/n.txt"), "n");
  EXPECT_FALSE(HostExists("top/old"));
}

TEST_F(FolderTest, DiskFileMeasuresReadsWritesAndTruncates) {
  WriteHostFile("f.bin", "0123456789");
  std::u16string path = Inside(u"f.bin");
  DiskFile f;
  // OPEN_ALWAYS opens an existing file without emptying it, so the ten bytes are still there.
  ASSERT_TRUE(f.Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS));
  EXPECT_EQ(f.GetSize(), 10u);
  char buf[4];
  // Holds the room in the buffer on the way in and the number of bytes read on the way out.
  DWORD n = sizeof buf;
  ASSERT_TRUE(f.Read(buf, &n));
  EXPECT_EQ(std::string(buf, n), "0123");  // opened at the start
  // Written at position 4, where the read ended: two UTF-16 units, low byte first, as 42 30 62 00,
  // with no terminator.
  ASSERT_TRUE(f.WriteWString(u"\u3042b"));
  // Cuts the file at the current position, 4 + 4 = 8, which drops the old bytes "89".
  ASSERT_TRUE(f.SetEndOfFile());
  f.Close();
  f.Close();  // idempotent
  EXPECT_FALSE(f.IsOpen());
  // The length is given because the text contains a zero byte. The literal is split because "b" is
  // a hex digit and would otherwise be read as part of \x30.
  EXPECT_EQ(ReadHostFile("f.bin"), std::string("0123\x42\x30"
                                               "b\0",
                                               8));

  // The same object can be opened again after Close. A failed open leaves it closed and keeps the
  // system's error code.
  EXPECT_FALSE(f.Open(Inside(u"missing.txt"), GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
