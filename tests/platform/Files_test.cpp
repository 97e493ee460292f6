/*
 * Runs Win32-style file calls on a real temp folder and checks their result, the last error and
 * the state of the host disk. The calls take UTF-16 paths with backslashes, while the host helpers
 * set up and inspect the same files by their host names, so an error in the calls cannot hide
 * itself. The last error is read straight after the call it belongs to, before another call can
 * change it. The closing tests cover the conversion between the two path forms and the folders
 * derived from the program path and the environment.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/FolderEntries.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

class FilesTest : public TempDirTest {
 protected:
  // Gives the path that the calls under test use for a name in the test folder: P(u"a.txt") is the
  // file the host helpers know as a.txt. Deeper levels take backslashes here and slashes there.
  std::u16string P(std::u16string_view relative) const {
    return dir + u"\\" + std::u16string(relative);
  }

  // Reads from the current position with one call, so content beyond 4096 bytes would be left out.
  // The buffer is then cut to the count that ReadFile stored.
  std::string ReadAll(HANDLE h) {
    std::string bytes(4096, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read));
    bytes.resize(read);
    return bytes;
  }
};

TEST_F(FilesTest, DispositionsKeepOrTruncateAsOnTheDevice) {
  struct Case {
    DWORD disposition;
    bool fileExists;
    bool opens;
    DWORD error;               // last error after the call
    std::string contentAfter;  // what reading from the start gives
  };
  // OPEN_ALWAYS and CREATE_ALWAYS set ERROR_ALREADY_EXISTS on an open that succeeds, to say that
  // the file was there before. Success therefore has to be judged by the handle, not by the last
  // error. CREATE_NEW really fails, and with a different code, ERROR_FILE_EXISTS.
  const Case cases[] = {
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old text"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old text"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, ""},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    // Each case gets its own file, f0.txt, f1.txt and so on, so that what one case leaves behind
    // cannot affect the next. The trace above uses n before it is raised, so both show the same
    // number.
    const std::string name = "f" + std::to_string(n++) + ".txt";
    if (c.fileExists) WriteHostFile(name, "old text");
    // Widening one char at a time is enough because these names are plain ASCII.
    const std::u16string path = P(std::u16string(name.begin(), name.end()));
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, c.disposition);
    EXPECT_EQ(GetLastError(), c.error);
    ASSERT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (!c.opens) {
      // A refused open leaves the folder as it was: CREATE_NEW keeps the old file, and the two
      // dispositions that need a file do not make one.
      EXPECT_EQ(HostExists(name), c.fileExists);
      continue;
    }
    EXPECT_EQ(ReadAll(h), c.contentAfter);
    EXPECT_TRUE(CloseHandle(h));
  }
}

// The rewrite-in-place pattern: OPEN_ALWAYS, write from the start, cut the
// rest with SetEndOfFile; the size is also found by seeking to the end.
TEST_F(FilesTest, OpenAlwaysWritesFromTheStartAndSetEndOfFileCuts) {
  WriteHostFile("a.txt", "0123456789");
  HANDLE h = CreateFileW(P(u"a.txt"), GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The three bytes replace 012 and leave the pointer at 3, which is where SetEndOfFile cuts the
  // remaining seven.
  ASSERT_TRUE(WriteFile(h, "abc", 3, &written));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(ReadHostFile("a.txt"), "abc3456789");
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h), 3u);
  EXPECT_EQ(SetFilePointer(h, 0, FILE_END), 3u);
  EXPECT_EQ(SetFilePointer(h, -1, FILE_CURRENT), 2u);
  // A target before the start of the file is an error and is not clamped to 0. The test asks just
  // for some error code, not a particular one.
  EXPECT_EQ(SetFilePointer(h, -5, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadHostFile("a.txt"), "abc");
}

TEST_F(FilesTest, ReadStopsAtEndOfFileWithSuccess) {
  WriteHostFile("a.txt", "xy");
  HANDLE h = CreateFileW(P(u"a.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buffer[8];
  // No read here can return 99, so the check proves that the count was stored. The second read
  // starts at the end and succeeds with 0 bytes, which is how a reading loop learns that it is
  // done.
  DWORD read = 99;
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 2u);
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  CloseHandle(h);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, FileCallErrors) {
  MakeHostDir("folder");
  struct Case {
    const char* what;
    std::u16string path;
    DWORD disposition;
    DWORD error;
  };
  // A missing last name gives ERROR_FILE_NOT_FOUND, and a missing folder on the way gives
  // ERROR_PATH_NOT_FOUND even when the file was to be created. An existing folder cannot be opened
  // as a file under either disposition.
  const Case cases[] = {
      {"missing file", P(u"none.txt"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"missing parent", P(u"nowhere\\none.txt"), OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"missing parent, create", P(u"nowhere\\none.txt"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"folder", P(u"folder"), OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder, create", P(u"folder"), CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"empty", u"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neighbouring cases expect the same code, for example the two with a missing parent, so a
    // code left over from the case before could pass for this one.
    SetLastError(0);
    EXPECT_EQ(CreateFileW(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// 259 characters is the longest path; 260 and more are refused by every
// file call before they reach the disk.
TEST_F(FilesTest, PathsOfMaxPathCharactersAreRefused) {
  const std::u16string prefix = dir + u"\\";
  // The subtractions below are unsigned and would wrap if the prefix were longer than the limit.
  // With a prefix of 40 characters the names get 219 and 220 letters.
  ASSERT_LT(prefix.size(), 200u);
  const std::u16string longest = prefix + std::u16string(259 - prefix.size(), u'a');
  const std::u16string tooLong = prefix + std::u16string(260 - prefix.size(), u'a');
  ASSERT_EQ(longest.size(), 259u);

  HANDLE h = CreateFileW(longest, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(DeleteFileW(longest));

  // Takes a bool because the calls report failure in different ways: INVALID_HANDLE_VALUE,
  // INVALID_FILE_ATTRIBUTES, null or false. Each caller turns its own failure value into false.
  const auto refused = [&](bool ok) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  };
  refused(CreateFileW(tooLong, GENERIC_WRITE, 0, CREATE_ALWAYS) != INVALID_HANDLE_VALUE);
  refused(CreateDirectoryW(tooLong));
  refused(DeleteFileW(tooLong));
  refused(RemoveDirectoryW(tooLong));
  refused(GetFileAttributesW(tooLong) != INVALID_FILE_ATTRIBUTES);
  refused(SetFileAttributesW(tooLong, FILE_ATTRIBUTE_NORMAL));
  // The file named by longest was deleted above, so this also shows that the length is checked
  // before the source is looked up; otherwise the code would be ERROR_FILE_NOT_FOUND.
  refused(MoveFileW(longest, tooLong));
  refused(CopyFileW(longest, tooLong, false));
  WIN32_FIND_DATAW data;
  refused(FindFirstFileW(tooLong, &data) != nullptr);
  EXPECT_FALSE(HostExists(std::string(260 - prefix.size() - 0, 'a')));
}

TEST_F(FilesTest, CopyFileHonoursFailIfExists) {
  WriteHostFile("a.txt", "source");
  WriteHostFile("b.txt", "target");
  // Set explicitly so that the check on c.txt can show that a copy takes over the mode of its
  // source.
  chmod((hostDir + "/a.txt").c_str(), 0640);
  EXPECT_FALSE(CopyFileW(P(u"a.txt"), P(u"b.txt"), true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadHostFile("b.txt"), "target");

  EXPECT_TRUE(CopyFileW(P(u"a.txt"), P(u"b.txt"), false));
  EXPECT_EQ(ReadHostFile("b.txt"), "source");
  EXPECT_TRUE(CopyFileW(P(u"a.txt"), P(u"c.txt"), true));
  EXPECT_EQ(ReadHostFile("c.txt"), "source");
  struct stat st {};
  ASSERT_EQ(stat((hostDir + "/c.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_FALSE(CopyFileW(P(u"a.txt"), P(u"a.txt"), false));  // never truncates its source
  EXPECT_EQ(ReadHostFile("a.txt"), "source");
  EXPECT_FALSE(CopyFileW(P(u"none.txt"), P(u"d.txt"), false));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, MoveFileRenamesFilesAndFoldersButNeverReplaces) {
  WriteHostFile("a.txt", "a");
  WriteHostFile("b.txt", "b");
  WriteHostFile("sub/inner.txt", "i");
  MakeHostDir("other");

  EXPECT_FALSE(MoveFileW(P(u"a.txt"), P(u"b.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadHostFile("b.txt"), "b");
  // The target folder is empty, and a plain POSIX rename would replace an empty folder, so
  // MoveFileW has to rule that out itself.
  EXPECT_FALSE(MoveFileW(P(u"sub"), P(u"other")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  EXPECT_TRUE(MoveFileW(P(u"a.txt"), P(u"c.txt")));
  EXPECT_FALSE(HostExists("a.txt"));
  EXPECT_EQ(ReadHostFile("c.txt"), "a");
  EXPECT_TRUE(MoveFileW(P(u"sub"), P(u"other\\moved")));
  EXPECT_EQ(ReadHostFile("other/moved/inner.txt"), "i");

  EXPECT_FALSE(MoveFileW(P(u"none.txt"), P(u"d.txt")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The source exists this time, so the code speaks about the target's parent folder.
  EXPECT_FALSE(MoveFileW(P(u"c.txt"), P(u"nowhere\\d.txt")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FoldersAreMadeAndRemovedOnlyWhenEmpty) {
  EXPECT_TRUE(CreateDirectoryW(P(u"d")));
  EXPECT_FALSE(CreateDirectoryW(P(u"d")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(P(u"x\\y")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  WriteHostFile("d/f.txt", "f");
  EXPECT_FALSE(RemoveDirectoryW(P(u"d")));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(HostExists("d/f.txt"));
  // Each removing call keeps to its own kind: a file given to RemoveDirectoryW fails with
  // ERROR_DIRECTORY, and a folder given to DeleteFileW with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryW(P(u"d\\f.txt")));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(DeleteFileW(P(u"d")));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(DeleteFileW(P(u"d\\f.txt")));
  EXPECT_FALSE(DeleteFileW(P(u"d\\f.txt")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryW(P(u"d")));
  EXPECT_FALSE(HostExists("d"));
  EXPECT_FALSE(RemoveDirectoryW(P(u"d")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, AttributesFollowTheWriteBits) {
  WriteHostFile("a.txt", "a");
  MakeHostDir("d");
  EXPECT_EQ(GetFileAttributesW(P(u"d")), FILE_ATTRIBUTE_DIRECTORY);
  // Masked, unlike the exact check for the folder, because a file may carry other bits such as
  // FILE_ATTRIBUTE_ARCHIVE.
  EXPECT_EQ(GetFileAttributesW(P(u"a.txt")) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
            0u);
  EXPECT_EQ(GetFileAttributesW(P(u"none")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(SetFileAttributesW(P(u"a.txt"), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesW(P(u"a.txt")) & FILE_ATTRIBUTE_READONLY);
  // The device refuses to delete a read-only file.
  EXPECT_FALSE(DeleteFileW(P(u"a.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Clears the read-only state so that the delete below can succeed. POSIX unlink goes by the
  // permissions of the folder and not of the file, so the refusal above has to come from
  // DeleteFileW itself.
  ASSERT_TRUE(SetFileAttributesW(P(u"a.txt"), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(GetFileAttributesW(P(u"a.txt")) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFileW(P(u"a.txt")));
}

TEST_F(FilesTest, ListingGivesDotsFirstThenEveryEntryWithItsData) {
  WriteHostFile("note.txt", "12345");
  WriteHostFile("README", "");
  WriteHostFile("Ärger.chi", std::string(70000, 'x'));
  MakeHostDir("sub");
  // Taken after the files were written, hence the step back. FILETIME counts units of 100 ns, so
  // 20,000,000 of them make the 2 s.
  const FILETIME before = GetSystemTimeAsFileTime() - 20'000'000;  // 2 s of slack

  WIN32_FIND_DATAW data;
  // This call already delivers the first entry, so the loop has to store before it asks for the
  // next one. Failure is a null handle here, not INVALID_HANDLE_VALUE.
  HFIND find = FindFirstFileW(P(u"*.*"), &data);
  ASSERT_NE(find, nullptr);
  std::vector<std::u16string> names;
  std::map<std::u16string, WIN32_FIND_DATAW> byName;
  do {
    names.push_back(data.cFileName);
    byName[data.cFileName] = data;
  } while (FindNextFileW(find, &data));
  // FindNextFileW returns false both at the end and on an error, and this code marks the normal
  // end. It has to be read before FindClose.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));

  // Two dot entries and the four made above. README has no dot in its name, so *.* must match such
  // names too.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], u".");
  EXPECT_EQ(names[1], u"..");
  std::vector<std::u16string> rest(names.begin() + 2, names.end());
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::u16string>{u"README", u"note.txt", u"sub", u"\u00C4rger.chi"}));

  EXPECT_EQ(byName[u"sub"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(byName[u"."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  const WIN32_FIND_DATAW& note = byName[u"note.txt"];
  EXPECT_EQ(note.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(note.nFileSize, 5u);
  // Larger than 16 bits can hold; a size cut to 16 bits would come back as 4464.
  EXPECT_EQ(byName[u"\u00C4rger.chi"].nFileSize, 70000u);
  EXPECT_GE(note.ftLastWriteTime, before);
  EXPECT_GE(note.ftCreationTime, before);
  EXPECT_GE(note.ftLastAccessTime, before);
  EXPECT_LE(note.ftLastWriteTime, GetSystemTimeAsFileTime());
}

// The kinds come from the folder itself; links stay links: a link to a
// folder is never reported as a folder to descend.
TEST_F(FilesTest, FolderEntriesTellKindsWithoutFollowingLinksToFolders) {
  WriteHostFile("note.txt", "12345");
  MakeHostDir("sub");
  ASSERT_EQ(symlink("note.txt", (hostDir + "/link.txt").c_str()), 0);
  ASSERT_EQ(symlink("sub", (hostDir + "/linked").c_str()), 0);
  ASSERT_EQ(symlink("gone.txt", (hostDir + "/dangling.txt").c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so a listing that opened
  // its entries to find their kind could hang here.
  ASSERT_EQ(mkfifo((hostDir + "/pipe.txt").c_str(), 0600), 0);
  const FILETIME before = GetSystemTimeAsFileTime() - 20'000'000;  // 2 s of slack

  std::map<std::u16string, FolderEntryKind> kinds;
  std::map<std::u16string, FolderEntryFacts> facts;
  // The sink gets one entry at a time and returns true to go on. The folder is given with a
  // trailing backslash here and without one further down, and both forms have to work.
  ASSERT_TRUE(ListFolderEntries(dir + u"\\", [&](const FolderEntry& entry) {
    kinds[std::u16string(entry.Name())] = entry.Kind();
    FolderEntryFacts f;
    if (entry.GetFacts(&f)) facts[std::u16string(entry.Name())] = f;
    return true;
  }));
  // The maps are compared whole, so this also shows that the dot entries are not reported, unlike
  // with FindFirstFileW. A link whose target is missing counts as a file.
  const std::map<std::u16string, FolderEntryKind> expected = {
      {u"note.txt", FolderEntryKind::kFile},     {u"sub", FolderEntryKind::kFolder},
      {u"link.txt", FolderEntryKind::kFile},     {u"linked", FolderEntryKind::kLinkToFolder},
      {u"dangling.txt", FolderEntryKind::kFile}, {u"pipe.txt", FolderEntryKind::kOther},
  };
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(facts[u"note.txt"].size, 5u);
  EXPECT_EQ(facts[u"link.txt"].size, 5u);  // the target's size
  EXPECT_EQ(facts[u"sub"].size, 0u);
  EXPECT_GE(facts[u"note.txt"].lastWriteTime, before);
  EXPECT_LE(facts[u"note.txt"].lastWriteTime, GetSystemTimeAsFileTime());

  // The sink can stop the listing.
  int seen = 0;
  // The first entry gives 1 < 2 and goes on, the second gives 2 < 2 and stops, although the folder
  // holds six. A stop asked for by the sink still counts as success.
  EXPECT_TRUE(ListFolderEntries(dir, [&](const FolderEntry&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(ListFolderEntries(dir + u"\\none", [](const FolderEntry&) { return true; }));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, ListingPatterns) {
  WriteHostFile("a.txt", "");
  WriteHostFile("B.TXT", "");
  WriteHostFile("ab.chi", "");
  WriteHostFile("plain", "");
  struct Case {
    const char16_t* pattern;
    std::vector<std::u16string> expected;  // sorted
  };
  // Matching ignores case, so *.txt finds B.TXT. A closing .* also accepts a name without a dot,
  // so plain.* finds plain. The dot entries come with * but not with the narrower patterns.
  const Case cases[] = {
      {u"*", {u".", u"..", u"B.TXT", u"a.txt", u"ab.chi", u"plain"}},
      {u"*.txt", {u"B.TXT", u"a.txt"}},
      {u"?.txt", {u"B.TXT", u"a.txt"}},
      {u"a*", {u"a.txt", u"ab.chi"}},
      {u"plain.*", {u"plain"}},
      {u"pl?in", {u"plain"}},
      {u"a.txt", {u"a.txt"}},
  };
  for (const Case& c : cases) {
    // The trace needs narrow characters; the patterns are ASCII, so each char16_t fits into a
    // char.
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
    WIN32_FIND_DATAW data;
    HFIND find = FindFirstFileW(P(c.pattern), &data);
    ASSERT_NE(find, nullptr);
    std::vector<std::u16string> names;
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected);
  }

  WIN32_FIND_DATAW data;
  // No match and a missing folder both return null; the last error tells them apart.
  EXPECT_EQ(FindFirstFileW(P(u"*.xyz"), &data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(P(u"nowhere\\*.*"), &data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Links: listed as links and never as folders, read through, never written
// through by a call that writes.
TEST_F(FilesTest, LinksAreListedAsLinksAndNeverWrittenThrough) {
  WriteHostFile("target.txt", "target text");
  MakeHostDir("folder");
  // This link holds an absolute host path. The two below hold relative ones, which the host
  // resolves from the folder that contains the link.
  ASSERT_EQ(symlink((hostDir + "/target.txt").c_str(), (hostDir + "/file-link").c_str()), 0);
  ASSERT_EQ(symlink("folder", (hostDir + "/folder-link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (hostDir + "/dangling").c_str()), 0);

  std::map<std::u16string, WIN32_FIND_DATAW> listed;
  WIN32_FIND_DATAW data;
  HFIND find = FindFirstFileW(P(u"*.*"), &data);
  ASSERT_NE(find, nullptr);
  do listed[data.cFileName] = data;
  while (FindNextFileW(find, &data));
  FindClose(find);
  EXPECT_EQ(listed[u"file-link"].dwFileAttributes,
            FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE);
  // The size is that of the target, whose text has 11 bytes, and not the length of the path stored
  // in the link.
  EXPECT_EQ(listed[u"file-link"].nFileSize, 11u);
  EXPECT_EQ(listed[u"folder-link"].dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(listed[u"dangling"].dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(listed[u"folder"].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // Asked for directly, the link does show the folder bit that the listing leaves out. Code that
  // walks folders by this call has to look at FILE_ATTRIBUTE_REPARSE_POINT as well.
  EXPECT_EQ(GetFileAttributesW(P(u"folder-link")),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);

  // Reading follows the link; every writing disposition refuses it.
  HANDLE h = CreateFileW(P(u"file-link"), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "target text");
  CloseHandle(h);
  for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    // The dangling link matters for the creating dispositions: a plain POSIX open with O_CREAT
    // would follow it and create the missing target. The check for "missing" further down would
    // catch that.
    for (const char16_t* name : {u"file-link", u"dangling"}) {
      EXPECT_EQ(CreateFileW(P(name), GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
  }
  WriteHostFile("source.txt", "source");
  EXPECT_FALSE(CopyFileW(P(u"source.txt"), P(u"file-link"), false));
  EXPECT_FALSE(CopyFileW(P(u"source.txt"), P(u"dangling"), false));
  EXPECT_EQ(ReadHostFile("target.txt"), "target text");
  EXPECT_FALSE(HostExists("missing"));

  // A copy of a link asked to keep links is a link to the same target.
  EXPECT_TRUE(CopyFileExW(P(u"folder-link"), P(u"copied-link"), COPY_FILE_COPY_SYMLINK));
  char target[64] = {};
  // readlink adds no terminating zero. The zeroed buffer, with its last byte held back, supplies
  // it for the string comparison.
  ASSERT_GT(readlink((hostDir + "/copied-link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "folder");
  EXPECT_FALSE(CopyFileExW(P(u"folder-link"), P(u"copied-link"),
                           COPY_FILE_COPY_SYMLINK | COPY_FILE_FAIL_IF_EXISTS));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  // Deleting a link removes the link only.
  EXPECT_TRUE(DeleteFileW(P(u"file-link")));
  EXPECT_EQ(ReadHostFile("target.txt"), "target text");
}

// Replacing keeps the replaced file's mode and leaves the old or the new
// file under the name; a template gives a new file the template's mode.
TEST_F(FilesTest, ReplaceAndTemplatesKeepTheModeOfTheFileReplaced) {
  // 0444 is the hard case: the file being replaced is read-only, and made.txt must end up
  // read-only although its own handle was opened for writing.
  for (mode_t mode : {0600, 0640, 0444}) {
    SCOPED_TRACE(mode);
    WriteHostFile("note.txt", "old");
    ASSERT_EQ(chmod((hostDir + "/note.txt").c_str(), mode), 0);
    WriteHostFile("new.tmp", "new");
    ASSERT_TRUE(ReplaceFileW(P(u"note.txt"), P(u"new.tmp")));
    struct stat st {};
    ASSERT_EQ(stat((hostDir + "/note.txt").c_str(), &st), 0);
    // The mask 07777 takes in the setuid, setgid and sticky bits too, so a stray one would also
    // fail the check.
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadHostFile("note.txt"), "new");
    EXPECT_FALSE(HostExists("new.tmp"));

    HANDLE tmpl = CreateFileW(P(u"note.txt"), GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(tmpl, INVALID_HANDLE_VALUE);
    HANDLE made = CreateFileW(P(u"made.txt"), GENERIC_WRITE, 0, CREATE_NEW, tmpl);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    CloseHandle(tmpl);
    ASSERT_EQ(stat((hostDir + "/made.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    // Needed after the 0444 round, because DeleteFileW refuses a read-only file.
    ASSERT_EQ(chmod((hostDir + "/made.txt").c_str(), 0600), 0);
    ASSERT_EQ(chmod((hostDir + "/note.txt").c_str(), 0600), 0);
    ASSERT_TRUE(DeleteFileW(P(u"made.txt")));
  }
  // Nothing to replace: nothing is renamed.
  WriteHostFile("new.tmp", "new");
  EXPECT_FALSE(ReplaceFileW(P(u"absent.txt"), P(u"new.tmp")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(HostExists("new.tmp"));
  // Without the replace flag an existing target is kept.
  WriteHostFile("other.txt", "other");
  EXPECT_FALSE(MoveFileExW(P(u"new.tmp"), P(u"other.txt"), MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(P(u"new.tmp"), P(u"other.txt"),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadHostFile("other.txt"), "new");
}

TEST_F(FilesTest, LocksExcludeEachOtherAcrossOpenFiles) {
  WriteHostFile("note.txt", "text");
  HANDLE a = CreateFileW(P(u"note.txt"), GENERIC_READ, 0, OPEN_EXISTING);
  HANDLE b = CreateFileW(P(u"note.txt"), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  // The lock belongs to the open file and not to the process, so two handles in one process
  // exclude each other. Classic POSIX record locks, which are held per process, would not do that.
  EXPECT_TRUE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK));
  // Without LOCKFILE_FAIL_IMMEDIATELY this would wait for a lock that the same thread holds, and
  // the test would hang.
  EXPECT_FALSE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  EXPECT_TRUE(UnlockFileEx(a));
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  EXPECT_TRUE(IsSameFile(b, P(u"note.txt")));
  WriteHostFile("other.txt", "other");
  ASSERT_TRUE(MoveFileExW(P(u"other.txt"), P(u"note.txt"), MOVEFILE_REPLACE_EXISTING));
  // The handle still refers to the old file, while the name now leads to the new one. A caller
  // that locks a file by name can use IsSameFile to find out that its lock is on a file that has
  // since been replaced.
  EXPECT_FALSE(IsSameFile(b, P(u"note.txt")));
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(FilesTest, StampsTellVersionsOfAFileApart) {
  WriteHostFile("note.txt", "text");
  FILE_STAMP loaded, now;
  ASSERT_TRUE(GetFileStamp(P(u"note.txt"), &loaded));
  ASSERT_TRUE(GetFileStamp(P(u"note.txt"), &now));
  EXPECT_EQ(now, loaded);
  // Written again in place: the same file, a new size.
  WriteHostFile("note.txt", "longer text");
  ASSERT_TRUE(GetFileStamp(P(u"note.txt"), &now));
  // The inode alone would miss this change. The size goes from 4 to 11 bytes, so the stamps differ
  // even if both writes got the same time.
  EXPECT_EQ(now.inode, loaded.inode);
  EXPECT_NE(now, loaded);
  // Replaced by another file of the same size: another identity.
  loaded = now;
  // Has 11 bytes, like "longer text", so the size cannot give the change away. Both files exist at
  // the same moment, which guarantees different inodes.
  WriteHostFile("other.txt", "other text!");
  ASSERT_TRUE(MoveFileExW(P(u"other.txt"), P(u"note.txt"), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(GetFileStamp(P(u"note.txt"), &now));
  EXPECT_EQ(now.size, loaded.size);
  EXPECT_NE(now, loaded);
  ASSERT_TRUE(DeleteFileW(P(u"note.txt")));
  EXPECT_FALSE(GetFileStamp(P(u"note.txt"), &now));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Paths, InsideAndHostFormsMapOntoEachOther) {
  EXPECT_EQ(ToHostPath(u"\\home\\ann\\Notes\\\u00E9t\u00E9.txt"),
            "/home/ann/Notes/\xC3\xA9t\xC3\xA9.txt");
  EXPECT_EQ(FromHostPath("/home/ann/\xE3\x83\xA1\xE3\x83\xA2"), u"\\home\\ann\\\u30E1\u30E2");
  // A character beyond 16 bits: four UTF-8 bytes become a surrogate pair.
  EXPECT_EQ(FromHostPath("/tmp/\xF0\x9F\x93\x9D"), u"\\tmp\\\U0001F4DD");
  // A name that is not UTF-8 keeps its bytes both ways.
  EXPECT_EQ(FromHostPath("/bad\xFF"), u"\\bad\xDCFF");
  // A byte that cannot be decoded becomes a lone surrogate, 0xDC00 plus the byte, so FF gives DCFF
  // above. C3 opens a two-byte sequence that 28 does not continue, yet both bytes have to come
  // back unchanged.
  EXPECT_EQ(ToHostPath(FromHostPath("/caf\xE9/\xC3\x28")), "/caf\xE9/\xC3\x28");
}

TEST(Paths, ModuleAndDocumentsFolders) {
  const std::u16string exe = GetModuleFileNameW();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), u'\\');
  // Ties the test to the name of its own executable; renaming the build target breaks this line.
  EXPECT_EQ(exe.substr(exe.rfind(u'\\') + 1), u"test_platform");
  EXPECT_EQ(GetModuleFolder(), exe.substr(0, exe.rfind(u'\\')));

  // The values are copied into strings because setenv and unsetenv may invalidate what getenv
  // returned. Afterwards oldDocs serves just to tell whether the variable was set.
  const char* oldDocs = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string savedDocs = oldDocs ? oldDocs : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  // With this variable unset, the result falls back to Documents under HOME.
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(GetMyDocumentsFolder(), u"\\home\\ann\\Documents");
  // The closing slash must not survive into the result, or a name appended with a backslash would
  // follow a double separator.
  setenv("XDG_DOCUMENTS_DIR", "/data/Docs/", 1);
  EXPECT_EQ(GetMyDocumentsFolder(), u"\\data\\Docs");
  // A variable that was not set is removed again and not left empty, so that later tests in this
  // process find the environment they expect.
  if (oldDocs) {
    setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
  } else {
    unsetenv("XDG_DOCUMENTS_DIR");
  }
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
