// Saving and converting notes on a shared Linux file system: the files made
// in place of others keep their mode, what a crash leaves behind is finished
// or offered back (never overwritten), and a lock held by another saver
// makes a save wait.
#include <sys/stat.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "crypt/CryptManager.h"
#include "platform/Win32.h"
#include "store/MemoNote.h"
#include "store/NoteFileLock.h"

namespace {

constexpr char kPassword[] = "safe password";

class SafeSaveTest : public StoreTest {
 protected:
  std::string NotesHost() const { return hostDir + "/notes"; }

  mode_t ModeOf(const std::string& relative) const {
    struct stat st {};
    EXPECT_EQ(stat((NotesHost() + "/" + relative).c_str(), &st), 0) << relative;
    return st.st_mode & 07777;
  }
  void SetMode(const std::string& relative, mode_t mode) {
    ASSERT_EQ(chmod((NotesHost() + "/" + relative).c_str(), mode), 0);
  }

  std::string Container(const std::string& text) {
    PutNote("box.tmp", "");
    CryptManager crypt;
    EXPECT_TRUE(crypt.Init(kPassword, sizeof kPassword - 1));
    EXPECT_TRUE(
        crypt.EncryptAndStore(text.data(), text.size(), FromHostPath(NotesHost() + "/box.tmp")));
    std::string bytes = ReadNote("box.tmp");
    std::remove((NotesHost() + "/box.tmp").c_str());
    return bytes;
  }

  std::string Decrypted(const std::string& relative) {
    CryptManager crypt;
    EXPECT_TRUE(crypt.Init(kPassword, sizeof kPassword - 1));
    SecureBytes plain;
    if (!crypt.LoadAndDecrypt(FromHostPath(NotesHost() + "/" + relative), &plain)) return "<bad>";
    return std::string(reinterpret_cast<const char*>(plain.data()), plain.size());
  }
};

// A private note stays private through every change that puts a new file
// in its place; a new note follows the umask.
TEST_F(SafeSaveTest, FilesMadeInPlaceOfOthersKeepTheirMode) {
  struct {
    const char* name;
    const char* file;
    std::function<bool(SafeSaveTest&)> change;
    const char* result;
  } cases[] = {
      {"save in place", "Plan.txt",
       [](SafeSaveTest& t) {
         NoteURI newUri;
         std::u16string headline;
         return Repository::Instance().Update(t.Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew",
                                              newUri, headline);
       },
       "Plan.txt"},
      {"save with a new headline", "Plan.txt",
       [](SafeSaveTest& t) {
         NoteURI newUri;
         std::u16string headline;
         return Repository::Instance().Update(t.Uri(u"nerlo://default/Plan.txt"), u"Budget\r\nnew",
                                              newUri, headline);
       },
       "Budget.txt"},
      {"encrypt", "Plan.txt",
       [](SafeSaveTest& t) {
         URIOption option(URIOption::kEncrypted);
         option.encrypted = true;
         return Repository::Instance().SetOption(t.Uri(u"nerlo://default/Plan.txt"), option);
       },
       "Plan.chi"},
      {"decrypt", "Plan.chi",
       [](SafeSaveTest& t) {
         URIOption option(URIOption::kEncrypted);
         option.encrypted = false;
         return Repository::Instance().SetOption(t.Uri(u"nerlo://default/Plan.chi"), option);
       },
       "Plan.txt"},
  };
  for (const auto& c : cases) {
    for (mode_t mode : {0600, 0640}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mode));
      RemoveTree(NotesHost());
      MakeHostDir("notes");
      const std::string file = c.file;
      if (file.ends_with(".chi")) {
        WriteHostFile("notes/" + file, Container("Plan\r\nold"));
      } else {
        PutNote(file, "Plan\r\nold");
      }
      SetMode(file, mode);
      pm.ForgetPassword();
      passwords = {FromUtf8(kPassword)};
      ASSERT_TRUE(c.change(*this));
      EXPECT_EQ(ListNotes(), std::vector<std::string>{c.result});
      EXPECT_EQ(ModeOf(c.result), mode);
    }
  }
  // A note saved for the first time: what the umask leaves.
  for (mode_t mask : {077, 022}) {
    RemoveTree(NotesHost());
    MakeHostDir("notes");
    const mode_t old = umask(mask);
    NoteURI newUri;
    std::u16string headline;
    const bool saved = Repository::Instance().Update(Uri(u"nerlo://default/New.txt"), u"New\r\n",
                                                     newUri, headline);
    umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf("New.txt"), 0666 & ~mask);
  }
}

// Layouts a crash can leave; after the folder's recovery each note's text
// is in exactly one note file, and nothing was overwritten.
TEST_F(SafeSaveTest, LeftoversAreFinishedOrOfferedBack) {
  struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // "@box:" text: a container
    std::map<std::string, std::string> expected;             // "@box:" text: decrypts to
  } cases[] = {
      {"a copy an earlier version kept while saving",
       {{"Plan.txt", "Plan\r\ntorn"}, {"Plan.txt.tmp", "Plan\r\nthe last whole text"}},
       {{"Plan.txt", "Plan\r\ntorn"}, {"Plan(1).txt", "Plan\r\nthe last whole text"}}},
      {"the new text of a save that never took the note's name",
       {{"Plan.txt", "Plan\r\nold"}, {"~s1ab", "Plan\r\nnew, not yet in place"}},
       {{"Plan.txt", "Plan\r\nold"}, {"Plan(1).txt", "Plan\r\nnew, not yet in place"}}},
      {"an encrypted save's new text",
       {{"Plan.chi", "@box:Plan\r\nold"}, {"~s1ab", "@box:Plan\r\nnew"}},
       {{"Plan.chi", "@box:Plan\r\nold"}, {"memo.chi", "@box:Plan\r\nnew"}}},
      {"a save's file that holds no text",
       {{"Plan.txt", "Plan\r\nold"}, {"~s1ab", std::string(128, '\0')}, {"~s2cd", ""}},
       {{"Plan.txt", "Plan\r\nold"}}},
      {"encrypting: the old note renamed away, the new file whole",
       {{"~n9zz", "@box:Plan\r\ntext"}, {"~w9zz", "Plan\r\ntext"}},
       {{"Plan.chi", "@box:Plan\r\ntext"}}},
      {"decrypting: the old note renamed away, the new file whole",
       {{"~n9zz", "Plan\r\ntext"}, {"~w9zz", "@box:Plan\r\ntext"}},
       {{"Plan.txt", "Plan\r\ntext"}}},
      {"converting: the new file not yet whole",
       {{"Plan.txt", "Plan\r\ntext"}, {"~n9zz", "@box:Pl"}},
       {{"Plan.txt", "Plan\r\ntext"}}},
      {"converting: the old file not yet wiped",
       {{"Plan.chi", "@box:Plan\r\ntext"}, {"~w9zz", "Plan\r\nte"}},
       {{"Plan.chi", "@box:Plan\r\ntext"}}},
      {"names that only look alike are left alone",
       {{"~s1AB", "not ours"}, {"~x123", "not ours"}, {"notes.tmp", "not ours"}},
       {{"~s1AB", "not ours"}, {"~x123", "not ours"}, {"notes.tmp", "not ours"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(NotesHost());
    MakeHostDir("notes");
    for (const auto& [name, text] : c.files) {
      WriteHostFile("notes/" + name,
                    text.rfind("@box:", 0) == 0 ? Container(text.substr(5)) : text);
    }
    EXPECT_TRUE(Repository::Instance().RecoverLeftovers(Uri(u"nerlo://default/")));
    std::map<std::string, std::string> found;
    for (const std::string& name : ListNotes()) {
      const std::string bytes = ReadNote(name);
      found[name] = bytes.rfind("BF01", 0) == 0 ? "@box:" + Decrypted(name) : bytes;
    }
    EXPECT_EQ(found, c.expected);
  }
}

// Saving a note whose earlier-version copy is still there offers the copy
// back first instead of overwriting or deleting it.
TEST_F(SafeSaveTest, SavingNeverOverwritesAnEarlierCopy) {
  PutNote("Plan.txt", "Plan\r\ntorn");
  PutNote("Plan.txt.tmp", "Plan\r\nthe last whole text");
  NoteURI newUri;
  std::u16string headline;
  ASSERT_TRUE(Repository::Instance().Update(Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew",
                                            newUri, headline));
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"Plan(1).txt", "Plan.txt"}));
  EXPECT_EQ(ReadNote("Plan(1).txt"), "Plan\r\nthe last whole text");
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nnew");
}

// Another saver's lock makes a save wait; one that never lets go fails the
// save with ERROR_SHARING_VIOLATION and leaves the note as it was.
TEST_F(SafeSaveTest, ASaveWaitsForTheLockOfAnotherSaver) {
  PutNote("Plan.txt", "Plan\r\nold");
  NoteFileLock::SetWaitForTesting(std::chrono::milliseconds(50));
  HANDLE other = CreateFileW(root + u"\\Plan.txt", GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK));
  NoteURI newUri;
  std::u16string headline;
  EXPECT_FALSE(Repository::Instance().Update(Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew",
                                             newUri, headline));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold");
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.txt"});
  ASSERT_TRUE(UnlockFileEx(other));
  EXPECT_TRUE(Repository::Instance().Update(Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew",
                                            newUri, headline));
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nnew");
  CloseHandle(other);
  NoteFileLock::SetWaitForTesting({});
}

// A note that is a link to a file elsewhere: saving replaces the link in
// the note's folder and never writes through it.
TEST_F(SafeSaveTest, SavingANoteThatIsALinkNeverWritesThroughIt) {
  WriteHostFile("elsewhere.txt", "Plan\r\nelsewhere");
  ASSERT_EQ(symlink((hostDir + "/elsewhere.txt").c_str(), (NotesHost() + "/Plan.txt").c_str()), 0);
  NoteURI newUri;
  std::u16string headline;
  ASSERT_TRUE(Repository::Instance().Update(Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew",
                                            newUri, headline));
  EXPECT_EQ(ReadHostFile("elsewhere.txt"), "Plan\r\nelsewhere");
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nnew");
  struct stat st {};
  ASSERT_EQ(lstat((NotesHost() + "/Plan.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
