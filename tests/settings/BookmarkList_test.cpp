/*
 * Checks that a bookmark list numbers its entries from 41000, asks a lookup function for each
 * title, and turns its locations into strings for storage and back. The first tests use a lookup
 * over a fixed set of locations and need no files. The fixture tests use one that goes through the
 * note repository, which must have its root folder and password manager in place before a list is
 * loaded. An id is tied to a position, so a load gives the entries new ids.
 */
#include "settings/BookmarkList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/SecureBuffer.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "support/TestSupport.h"

namespace {

// Titles from a fixed set of locations; any other location gives none.
BookmarkTitleLookup FakeLookup(std::set<std::u16string> known) {
  // The set is captured by value, so the returned function stays usable after the argument is
  // gone.
  return [known](std::u16string_view location, std::u16string& title) {
    if (!known.count(std::u16string(location))) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    title = u"T:" + std::u16string(location);
    return true;
  };
}

// What the program's lookup does, without the Qt side.
bool RepositoryTitle(std::u16string_view location, std::u16string& title) {
  NoteURI uri;
  // A location that does not parse stops here and never reaches the repository.
  return uri.Init(location) && Repository::Instance().GetHeadline(uri, title);
}

std::vector<int> Ids(const BookmarkList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  return ids;
}

std::vector<std::u16string> Locations(const BookmarkList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).location);
  return out;
}

TEST(BookmarkListTest, IdsRunFromTheBaseAndLoadRenumbers) {
  BookmarkList list(FakeLookup({u"a", u"b", u"c"}));
  EXPECT_EQ(list.NextId(), 41000);
  for (auto* location : {u"a", u"b", u"c"}) ASSERT_NE(list.Add(location), nullptr);
  EXPECT_EQ(Ids(list), (std::vector<int>{41000, 41001, 41002}));
  EXPECT_TRUE(list.Contains(41002));
  // 41003 is the next id to be given out and 40999 lies just below the base, so both edges of the
  // range are tested.
  EXPECT_FALSE(list.Contains(41003));
  EXPECT_FALSE(list.Contains(40999));
  ASSERT_NE(list.Find(41001), nullptr);
  EXPECT_EQ(list.Find(41001)->title, u"T:b");
  EXPECT_EQ(list.Find(41003), nullptr);

  // The first one deleted: the rest start again at the base, in order.
  ASSERT_TRUE(list.Load({u"b", u"c"}));
  // "b" had 41001 and now has 41000: an id kept from before a load can name another bookmark.
  EXPECT_EQ(Ids(list), (std::vector<int>{41000, 41001}));
  EXPECT_EQ(Locations(list), (std::vector<std::u16string>{u"b", u"c"}));
  EXPECT_EQ(list.NextId(), 41002);
  EXPECT_FALSE(list.Contains(41002));
}

TEST(BookmarkListTest, AddThatFindsNoTitleAddsNothing) {
  BookmarkList list(FakeLookup({u"a"}));
  EXPECT_EQ(list.Add(u"missing"), nullptr);
  EXPECT_EQ(list.Count(), 0);
  // A failed Add must not use up an id.
  EXPECT_EQ(list.NextId(), 41000);

  BookmarkList noLookup;
  EXPECT_EQ(noLookup.Add(u"a"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST(BookmarkListTest, LoadStopsAtTheFirstLocationWithoutTitle) {
  BookmarkList list(FakeLookup({u"a", u"c"}));
  // "c" has a title but comes after the failing location, so it is not loaded; "a" stays although
  // Load returns false.
  EXPECT_FALSE(list.Load({u"a", u"gone", u"c"}));
  EXPECT_EQ(Locations(list), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(list.NextId(), 41001);
}

TEST(BookmarkListTest, EmptyLocationIsWrittenAsOneBackslash) {
  BookmarkList list(FakeLookup({u"", u"a"}));
  ASSERT_NE(list.Add(u""), nullptr);
  ASSERT_NE(list.Add(u"a"), nullptr);
  // An empty string ends a stored string list, so writing the empty location as it is would lose
  // "a" as well.
  EXPECT_EQ(list.Serialize(), (std::vector<std::u16string>{u"\\", u"a"}));
  // The fake lookup knows the empty location but not the backslash, so Load must convert it back
  // before asking for the title.
  ASSERT_TRUE(list.Load(list.Serialize()));
  EXPECT_EQ(Locations(list), (std::vector<std::u16string>{u"", u"a"}));
}

class BookmarkStoreTest : public TempDirTest, public PasswordOwner {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    oldRoot_ = Property::Instance().topDir;
    Property::Instance().topDir = dir;
    passwords_.Init(this);
    ASSERT_TRUE(Repository::Instance().Init(dir, RepositoryOptions{}, &passwords_));
  }
  void TearDown() override {
    passwords_.ForgetPassword();
    // The repository is a singleton that outlives this fixture, so it must let go of the pointer
    // to passwords_ before that member is destroyed.
    Repository::Instance().SetPasswordManager(nullptr);
    Property::Instance().topDir = oldRoot_;
    TempDirTest::TearDown();
  }
  bool StartPasswordTimer() override { return true; }
  void StopPasswordTimer() override {}
  void OnPasswordTimeout() override {}

  // An encrypted note under a random name holding `text`.
  void WriteRandomNameNote(const std::string& name, const std::string& text,
                           const std::string& password) {
    // Encrypting with a separate CryptManager keeps the password out of passwords_, so the test's
    // Load has to prompt for it.
    CryptManager crypt;
    ASSERT_TRUE(crypt.Init(password.data(), password.size()));
    ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(), dir + u"\\" + FromUtf8(name)));
  }

  PasswordManager passwords_;
  std::u16string oldRoot_;
};

TEST_F(BookmarkStoreTest, EmptyListRoundTripsThroughTheRegistry) {
  BookmarkList list(RepositoryTitle);
  ASSERT_TRUE(SaveStringList(u"BookMark", list.Serialize()));
  // The stale entry shows that LoadStringList replaces what the vector held.
  std::vector<std::u16string> stored{u"stale"};
  ASSERT_TRUE(LoadStringList(u"BookMark", &stored));
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(list.Load(stored));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(BookmarkStoreTest, NoteThatWasDeletedKeepsItsBookmark) {
  // Plain notes and folders get their titles from the name alone.
  BookmarkList list(RepositoryTitle);
  ASSERT_TRUE(list.Load({u"nerlo://default/Gone/Plan.txt", u"nerlo://default/Work/"}));
  EXPECT_EQ(list.At(0).title, u"Plan");
  EXPECT_EQ(list.At(1).title, u"Work");
  // The first string fails to parse, so loading stops there; the two bookmarks from the earlier
  // load are gone too.
  EXPECT_FALSE(list.Load({u"not a location", u"nerlo://default/Work/"}));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(BookmarkStoreTest, RefusedPasswordDropsTheRandomNameNoteAndWhatFollows) {
  WriteRandomNameNote("1234567890123456.chs", "Secret plans\r\nmore", "pw");
  const std::vector<std::u16string> stored{
      u"nerlo://default/a.txt", u"nerlo://default/1234567890123456.chs", u"nerlo://default/b.txt"};
  BookmarkList list(RepositoryTitle);
  int asked = 0;
  passwords_.SetPrompt([&](bool, SecureText&) {
    ++asked;
    return IDCANCEL;
  });
  EXPECT_FALSE(list.Load(stored));
  // One prompt only: loading ends at the refused note.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Locations(list), (std::vector<std::u16string>{u"nerlo://default/a.txt"}));

  passwords_.SetPrompt([](bool, SecureText& password) {
    password.assign(u"pw", 2);
    return IDOK;
  });
  ASSERT_TRUE(list.Load(stored));
  ASSERT_EQ(list.Count(), 3);
  // The title is the first line of the decrypted text, without its CR LF.
  EXPECT_EQ(list.At(1).title, u"Secret plans");
}

}  // namespace
