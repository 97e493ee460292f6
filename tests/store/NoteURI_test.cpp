/*
 * Checks how a note's location is parsed, queried, copied and walked, without touching a file.
 * Tables of URIs drive most tests: accepted ones are run through the queries, refused ones must
 * fail with ERROR_INVALID_DATA. A NoteURI has to pass Init or InitByNotePath before its queries
 * mean anything, and a URI ending in a slash names a folder, while other accepted ones name a
 * leaf. The iterator is built on such a URI and needs its own Init before First. The last test
 * covers telling a note's kind from its file name.
 */
#include "store/NoteURI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NoteType.h"
#include "platform/Win32.h"
#include "store/NoteURIIterator.h"

namespace {

// Cuts each UTF-16 unit down to one char, which is enough for the ASCII paths and URIs printed in
// failure messages here.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// One accepted URI and the answers expected for it. File paths use backslashes and keep the
// trailing one for a folder, while the base name drops it: Work/Ideas/ gives "Work\Ideas\" and
// "Ideas".
struct UriCase {
  const char16_t* uri;
  const char16_t* repository;
  const char16_t* filePath;
  const char16_t* baseName;
  const char16_t* parent;
  bool leaf;
  bool root;
  bool encrypted;
};

class NoteURIQueries : public ::testing::TestWithParam<UriCase> {};

TEST_P(NoteURIQueries, AnswersAboutTheLocation) {
  const UriCase& c = GetParam();
  NoteURI uri;
  ASSERT_TRUE(uri.Init(c.uri));
  EXPECT_EQ(uri.View(), c.uri);
  EXPECT_EQ(uri.GetRepositoryName(), c.repository);
  EXPECT_EQ(uri.GetFilePath(), c.filePath);
  EXPECT_EQ(uri.GetBaseName(), c.baseName);
  NoteURI parent;
  ASSERT_TRUE(uri.GetParent(parent));
  EXPECT_EQ(parent.View(), c.parent);
  EXPECT_EQ(uri.IsLeaf(), c.leaf);
  EXPECT_EQ(uri.IsRoot(), c.root);
  EXPECT_EQ(uri.IsEncrypted(), c.encrypted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoteURIQueries,
    ::testing::Values(UriCase{u"nerlo://default/", u"default", u"", u"", u"nerlo://default/", false,
                              true, false},
                      UriCase{u"nerlo://default/Work/Ideas/", u"default", u"Work\\Ideas\\",
                              u"Ideas", u"nerlo://default/Work/", false, false, false},
                      UriCase{u"nerlo://default/Work/Ideas/shopping.txt", u"default",
                              u"Work\\Ideas\\shopping.txt", u"shopping.txt",
                              u"nerlo://default/Work/Ideas/", true, false, false},
                      UriCase{u"nerlo://default/Work/", u"default", u"Work\\", u"Work",
                              u"nerlo://default/", false, false, false},
                      UriCase{u"nerlo://default/a.txt", u"default", u"a.txt", u"a.txt",
                              u"nerlo://default/", true, false, false},
                      UriCase{u"nerlo://default/x.chs", u"default", u"x.chs", u"x.chs",
                              u"nerlo://default/", true, false, true},
                      UriCase{u"nerlo://default/Work/x.chi", u"default", u"Work\\x.chi", u"x.chi",
                              u"nerlo://default/Work/", true, false, true},
                      // The extension counts for encryption only in lower case.
                      UriCase{u"nerlo://default/x.CHI", u"default", u"x.CHI", u"x.CHI",
                              u"nerlo://default/", true, false, false},
                      UriCase{u"nerlo://@vfolder/", u"@vfolder", u"", u"", u"nerlo://@vfolder/",
                              false, true, false},
                      UriCase{u"nerlo://@vfolder/Recent/", u"@vfolder", u"Recent\\", u"Recent",
                              u"nerlo://@vfolder/", false, false, false},
                      // The scheme is matched without case and stored as given.
                      UriCase{u"NERLO://default/A/b.txt", u"default", u"A\\b.txt", u"b.txt",
                              u"NERLO://default/A/", true, false, false}),
    [](const ::testing::TestParamInfo<UriCase>& testInfo) {
      // The cases are numbered because gtest allows no slashes, colons or dots in a test name, so
      // the URI itself cannot serve.
      std::string name = "case" + std::to_string(testInfo.index);
      return name;
    });

struct BadUri {
  const char16_t* uri;
};

class NoteURIRefused : public ::testing::TestWithParam<BadUri> {};

TEST_P(NoteURIRefused, FailsWithInvalidData) {
  NoteURI uri;
  // Clears the thread's last error, so that a code left by an earlier call cannot satisfy the
  // check below.
  SetLastError(0);
  EXPECT_FALSE(uri.Init(GetParam().uri));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_FALSE(uri.IsValid());
  EXPECT_EQ(uri.GetFullURI(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, NoteURIRefused,
                         ::testing::Values(BadUri{u"nerlo://default"}, BadUri{u"nerlo://"},
                                           BadUri{u"http://default/a.txt"},
                                           BadUri{u"nerlo:/default/a.txt"}, BadUri{u""},
                                           BadUri{u"default/a.txt"}));

TEST(NoteURI, FailedInitKeepsTheOldLocation) {
  NoteURI uri;
  ASSERT_TRUE(uri.Init(u"nerlo://default/a.txt"));
  // A failed Init leaves an object that was valid before as it was, whereas one that was never set
  // stays invalid, as the refused cases show.
  EXPECT_FALSE(uri.Init(u"nerlo://default"));
  EXPECT_EQ(uri.View(), u"nerlo://default/a.txt");
}

// A note path has no repository name, so the result lies in "default". A leading backslash makes
// no difference, a trailing one marks a folder, and the empty path is the root.
TEST(NoteURI, InitByNotePath) {
  struct {
    const char16_t* path;
    const char16_t* uri;
  } cases[] = {
      {u"\\Work\\a.txt", u"nerlo://default/Work/a.txt"},
      {u"Work\\a.txt", u"nerlo://default/Work/a.txt"},
      {u"Work\\Ideas\\", u"nerlo://default/Work/Ideas/"},
      {u"", u"nerlo://default/"},
  };
  for (const auto& c : cases) {
    NoteURI uri;
    ASSERT_TRUE(uri.InitByNotePath(c.path)) << Narrow(c.path);
    EXPECT_EQ(uri.View(), c.uri) << Narrow(c.path);
  }
}

TEST(NoteURI, CopiesShareTheText) {
  NoteURI a;
  ASSERT_TRUE(a.Init(u"nerlo://default/Work/a.txt"));
  NoteURI b = a;
  // Compares the pointers, not the characters: both objects must hand out the same buffer.
  EXPECT_EQ(a.GetFullURI(), b.GetFullURI());
  EXPECT_EQ(b.GetMaxSegmentLength(), a.GetMaxSegmentLength());
  EXPECT_TRUE(a == b);
  // Giving one sharer a new location must leave the other's text alone, so Init may not write into
  // the shared buffer.
  ASSERT_TRUE(a.Init(u"nerlo://default/b.txt"));
  EXPECT_EQ(b.View(), u"nerlo://default/Work/a.txt");
}

TEST(NoteURI, MaxSegmentLengthCountsTheRepositoryName) {
  struct {
    const char16_t* uri;
    int length;
  } cases[] = {
      {u"nerlo://default/a/b.txt", 7},
      {u"nerlo://default/", 7},
      {u"nerlo://default/Work/shopping-list.txt", 17},
      {u"nerlo://@vfolder/x/", 8},
  };
  for (const auto& c : cases) {
    NoteURI uri;
    ASSERT_TRUE(uri.Init(c.uri));
    EXPECT_EQ(uri.GetMaxSegmentLength(), c.length) << Narrow(c.uri);
  }
}

TEST(NoteURIIterator, WalksTheSegments) {
  struct {
    const char16_t* uri;
    std::vector<std::pair<std::u16string, bool>> segments;
  } cases[] = {
      {u"nerlo://default/A/b.txt", {{u"A", false}, {u"b.txt", true}}},
      {u"nerlo://default/", {}},
      {u"nerlo://default/Work/Ideas/", {{u"Work", false}, {u"Ideas", false}}},
      {u"nerlo://@vfolder/Recent/", {{u"Recent", false}}},
  };
  for (const auto& c : cases) {
    NoteURI uri;
    ASSERT_TRUE(uri.Init(c.uri));
    NoteURIIterator it(uri);
    ASSERT_TRUE(it.Init());
    std::vector<std::pair<std::u16string, bool>> seen;
    // Current returns null past the last segment, which ends the loop, and at once for a root. The
    // repository name is not visited.
    for (it.First(); it.Current(); it.Next()) seen.emplace_back(it.Current(), it.IsLeaf());
    EXPECT_EQ(seen, c.segments) << Narrow(c.uri);
  }
}

// Here case does not matter, as a.TXT is a plain note, unlike the lower-case test for encryption
// in NoteURI. An ending with no name before it, such as ".txt", is not a note.
TEST(NoteType, TellsTheKindByTheEnding) {
  EXPECT_EQ(GetNoteType(u"a.TXT"), kNoteTypePlain);
  EXPECT_EQ(GetNoteType(u"x.tdt"), kNoteTypeViewState);
  EXPECT_EQ(GetNoteType(u".txt"), kNoteTypeNone);
  EXPECT_EQ(GetNoteType(u"a.chs"), kNoteTypeCrypted);
}

}  // namespace
