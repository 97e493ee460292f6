// The note reader of the searches: whole files of any size in one buffer,
// a vanished file, and a folder made anew while it was kept open.
#include "search/NoteFileReader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

class NoteFileReaderTest : public TempDirTest {};

TEST_F(NoteFileReaderTest, ReadsWholeFiles) {
  const std::string sizes[] = {
      std::string(), std::string("one line\r\n"),
      std::string(64 * 1024, 'x'),               // exactly the first buffer
      std::string(300 * 1024 + 7, 'y') + "end",  // several buffers
  };
  NoteFileReader reader;
  reader.KeepFolders();
  for (const std::string& content : sizes) {
    SCOPED_TRACE(content.size());
    WriteHostFile("f/n.txt", content);
    std::string_view bytes;
    ASSERT_TRUE(reader.Read(dir + u"\\f\\n.txt", bytes));
    EXPECT_EQ(bytes, content);
  }
}

TEST_F(NoteFileReaderTest, VanishedFileAndRenewedFolder) {
  WriteHostFile("f/a.txt", "first");
  WriteHostFile("f/b.txt", "second");
  NoteFileReader reader;
  reader.KeepFolders();
  std::string_view bytes;
  ASSERT_TRUE(reader.Read(dir + u"\\f\\a.txt", bytes));
  // The folder goes and comes back with other notes while it is kept open.
  RemoveTree(hostDir + "/f");
  WriteHostFile("f/b.txt", "renewed");
  ASSERT_TRUE(reader.Read(dir + u"\\f\\b.txt", bytes));
  EXPECT_EQ(bytes, "renewed");
  EXPECT_FALSE(reader.Read(dir + u"\\f\\a.txt", bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  reader.ReleaseFolder();
  EXPECT_FALSE(reader.Read(dir + u"\\gone\\a.txt", bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A folder with a note's name is no note.
  MakeHostDir("d.txt");
  EXPECT_FALSE(reader.Read(dir + u"\\d.txt", bytes));
}

}  // namespace
