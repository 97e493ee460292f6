#include "store/DirectoryList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "foundation/Strings.h"

namespace {

using DirectoryListTest = StoreTest;

struct Listed {
  std::u16string name;
  std::u16string uri;
  std::u16string title;
  bool folder;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> Entries(const DirectoryList& list) {
  std::vector<Listed> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    out.push_back({std::u16string(list.GetFileName(i)), std::u16string(list.GetURI(i)),
                   std::u16string(list.GetTitle(i)), list.IsFolder(i)});
  }
  return out;
}

TEST_F(DirectoryListTest, FoldersFirstThenNotesByNameIgnoringCase) {
  PutNote("Work/b.txt", "b");
  PutNote("Work/A.chi", "a");
  PutNote("Work/x.tdt", "\x01");
  PutNote("Work/readme.doc", "doc");
  PutNote("Work/C.TXT", "c");
  MakeHostDir("notes/Work/z");
  MakeHostDir("notes/Work/Y");

  DirectoryList plain;
  ASSERT_TRUE(plain.Init(0, u""));
  ASSERT_TRUE(plain.Load(root + u"\\Work\\*.*"));
  std::vector<Listed> expected = {
      {u"Y", u"", u"", true},      {u"z", u"", u"", true},      {u"A.chi", u"", u"", false},
      {u"b.txt", u"", u"", false}, {u"C.TXT", u"", u"", false},
  };
  EXPECT_EQ(Entries(plain), expected);

  DirectoryList full;
  ASSERT_TRUE(
      full.Init(DirectoryList::kMakeURI | DirectoryList::kGetTitle, u"nerlo://default/Work/"));
  ASSERT_TRUE(full.Load(root + u"\\Work\\*.*"));
  expected = {
      {u"Y", u"nerlo://default/Work/Y/", u"Y", true},
      {u"z", u"nerlo://default/Work/z/", u"z", true},
      {u"A.chi", u"nerlo://default/Work/A.chi", u"A", false},
      {u"b.txt", u"nerlo://default/Work/b.txt", u"b", false},
      {u"C.TXT", u"nerlo://default/Work/C.TXT", u"C", false},
  };
  EXPECT_EQ(Entries(full), expected);

  // Loading again starts afresh.
  ASSERT_TRUE(full.Load(root + u"\\Work\\z\\*.*"));
  EXPECT_EQ(full.GetCount(), 0);
}

// A link to a note is a note; a link to a folder is not a folder of the
// tree, and a pipe is never a note (reading it would wait forever).
TEST_F(DirectoryListTest, LinksToFoldersAndPipesAreLeftOut) {
  PutNote("Work/a.txt", "a");
  MakeHostDir("notes/Work/sub");
  MakeHostDir("elsewhere");
  const std::string work = hostDir + "/notes/Work/";
  ASSERT_EQ(symlink("a.txt", (work + "b.txt").c_str()), 0);
  ASSERT_EQ(symlink((hostDir + "/elsewhere").c_str(), (work + "outside").c_str()), 0);
  ASSERT_EQ(symlink("sub", (work + "c.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((work + "d.txt").c_str(), 0600), 0);

  DirectoryList list;
  ASSERT_TRUE(list.Init(0, u""));
  ASSERT_TRUE(list.Load(root + u"\\Work\\*.*"));
  const std::vector<Listed> expected = {
      {u"sub", u"", u"", true}, {u"a.txt", u"", u"", false}, {u"b.txt", u"", u"", false}};
  EXPECT_EQ(Entries(list), expected);
}

// A name that is the start of another sorts before it; names that begin
// alike are told apart by what follows, never by what lies behind them.
TEST_F(DirectoryListTest, NamesThatBeginAlikeSortByWhatFollows) {
  MakeHostDir("notes/Work/abc");
  MakeHostDir("notes/Work/AB");
  MakeHostDir("notes/Work/a");
  PutNote("Work/ab.txt", "1");
  PutNote("Work/a.txt", "2");
  PutNote("Work/A b.txt", "3");
  DirectoryList list;
  ASSERT_TRUE(list.Init(0, u""));
  ASSERT_TRUE(list.Load(root + u"\\Work\\*.*"));
  std::vector<std::u16string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetFileName(i));
  EXPECT_EQ(names,
            (std::vector<std::u16string>{u"a", u"AB", u"abc", u"A b.txt", u"a.txt", u"ab.txt"}));
}

// Names that share a long beginning (as a folder of many notes has them),
// differing in case, in length, and only after the first four characters
// that follow what all share, non-ASCII among them: the listing's order is
// exactly the order of a sort by WcsICmp, folders first. (Names equal but
// for case have no order of their own, so none is among them.)
TEST_F(DirectoryListTest, ManyNamesSharingABeginningSortAsWcsICmpSorts) {
  const char* const stems[] = {
      "Note 0001",      "note 00013",    "Note 00010",  "Note 0001 a", "NOTE 0001 B",
      "Note 000",       "Note 0002",     "Note 00012345678", "Note 00012345679",
      "Note 00012345", "Note 0001\xc3\xa9", "Note 0001\xc3\x89", "Note 1",
      "Note",           "Note 0001_",    "Note 0001[", "Note 0001Z", "Note 0001z1",
  };
  std::vector<std::pair<bool, std::u16string>> expected;
  for (const char* stem : stems) {
    const std::string name = std::string(stem) + ".txt";
    PutNote("Many/" + name, "x");
    expected.emplace_back(false, FromUtf8(name));
  }
  for (const char* folder : {"Note 0001", "note 0002", "Note 00011"}) {
    MakeHostDir(std::string("notes/Many/") + folder);
    expected.emplace_back(true, FromUtf8(folder));
  }
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first;
    return WcsICmp(a.second, b.second) < 0;
  });
  DirectoryList list;
  ASSERT_TRUE(list.Init(0, u""));
  ASSERT_TRUE(list.Load(root + u"\\Many\\*.*"));
  std::vector<std::pair<bool, std::u16string>> listed;
  for (int i = 0; i < list.GetCount(); ++i)
    listed.emplace_back(list.IsFolder(i), std::u16string(list.GetFileName(i)));
  EXPECT_EQ(listed, expected);
}

TEST_F(DirectoryListTest, MissingFolderListsNothing) {
  DirectoryList list;
  ASSERT_TRUE(list.Init(DirectoryList::kMakeURI, u"nerlo://default/none/"));
  EXPECT_TRUE(list.Load(root + u"\\none\\*.*"));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DirectoryListTest, RandomNamedNotesAreTitledByTheirHeadline) {
  SetOptions({.useSafeFileName = true});
  NoteURI uri = EncryptNote("Work/a.txt", "Shopping: milk\r\nbread", u"pw");
  ASSERT_TRUE(uri.IsValid());

  DirectoryList list;
  ASSERT_TRUE(
      list.Init(DirectoryList::kMakeURI | DirectoryList::kGetTitle, u"nerlo://default/Work/"));
  // The title needs the password; without one the listing fails.
  EXPECT_FALSE(list.Load(root + u"\\Work\\*.*"));

  passwords = {u"pw"};
  ASSERT_TRUE(list.Load(root + u"\\Work\\*.*"));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetURI(0), uri.View());
  EXPECT_EQ(list.GetTitle(0), u"Shopping milk");
}

}  // namespace
