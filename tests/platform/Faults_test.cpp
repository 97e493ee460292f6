/*
 * Arms a fault for one kind of file call, makes calls in the temp folder and checks their result,
 * the last error and what is left on the host disk. A fault counts calls of its kind from the
 * moment it is armed, fires at the chosen one and is then spent. The last test stands apart and
 * covers the last error of each thread and the errno mapping.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <thread>

#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

class FaultsTest : public TempDirTest {};

TEST_F(FaultsTest, TheNthWriteFailsWithTheChosenErrorOnce) {
  HANDLE h = CreateFileW(dir + u"\\a.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Counting starts here: the third write fails and the fourth succeeds without any disarming, so
  // the file ends as 124.
  ArmFault(FaultOp::Write, 3, ERROR_DISK_FULL);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "1", 1, &written));
  EXPECT_TRUE(WriteFile(h, "2", 1, &written));
  EXPECT_FALSE(WriteFile(h, "3", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  // The failed call has to reset the count, which still held 1 from the second write.
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(WriteFile(h, "4", 1, &written));
  CloseHandle(h);
  EXPECT_EQ(ReadHostFile("a.txt"), "124");
}

TEST_F(FaultsTest, EachKindOfCallCanBeMadeToFail) {
  WriteHostFile("a.txt", "a");
  MakeHostDir("empty");
  const std::u16string a = dir + u"\\a.txt";
  struct Case {
    FaultOp op;
    std::function<bool()> call;
  };
  // The calls share one folder and run in this order. Rename, delete and copy all start from
  // a.txt, so a fault that let one through would spoil the next.
  const Case cases[] = {
      {FaultOp::Create,
       [&] {
         return CreateFileW(dir + u"\\n.txt", GENERIC_WRITE, 0, CREATE_NEW) != INVALID_HANDLE_VALUE;
       }},
      {FaultOp::Rename, [&] { return MoveFileW(a, dir + u"\\b.txt"); }},
      {FaultOp::Delete, [&] { return DeleteFileW(a); }},
      {FaultOp::Copy, [&] { return CopyFileW(a, dir + u"\\c.txt", true); }},
      {FaultOp::CreateDirectory, [&] { return CreateDirectoryW(dir + u"\\d"); }},
      {FaultOp::RemoveDirectory, [&] { return RemoveDirectoryW(dir + u"\\empty"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // A count of 1 hits the next call of that kind, so the fault is used up within its own turn.
    ArmFault(c.op, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // Nothing reached the disk.
  EXPECT_FALSE(HostExists("n.txt"));
  EXPECT_TRUE(HostExists("a.txt"));
  EXPECT_FALSE(HostExists("b.txt"));
  EXPECT_FALSE(HostExists("c.txt"));
  EXPECT_FALSE(HostExists("d"));
  EXPECT_TRUE(HostExists("empty"));
}

TEST_F(FaultsTest, ReadingOpensAreNotCountedAsCreatesAndDisarmStops) {
  WriteHostFile("a.txt", "a");
  ArmFault(FaultOp::Create, 1, ERROR_WRITE_FAULT);
  HANDLE h = CreateFileW(dir + u"\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  DisarmFaults();
  h = CreateFileW(dir + u"\\b.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST(Errors, LastErrorIsPerThreadAndErrnoMapsOntoDeviceCodes) {
  SetLastError(ERROR_INVALID_DATA);
  // Starts at a value other than ERROR_SUCCESS, so the check proves that the thread stored its
  // own.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

  // EACCES and EPERM share one code, so the mapping cannot be reversed.
  const std::pair<int, DWORD> cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EEXIST, ERROR_ALREADY_EXISTS},      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
      {ENOSPC, ERROR_DISK_FULL},           {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},     {EBUSY, ERROR_BUSY},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EPROTO, ERROR_INVALID_FUNCTION},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(ErrnoToWin32(err), code) << err;
}

}  // namespace
