/*
 * Runs the repository's operations against real files in a test folder and checks the resulting
 * names, contents and error codes. The StoreTest fixture supplies the shared state: the root
 * folder, the queued password and message box answers, the records of what was asked, and the
 * armed faults. A typical test puts notes on disk, queues answers or arms faults, calls one
 * operation, reads GetLastError at once and then lists the folder. Results of copying, renaming
 * and converting come back in the URIOption passed in. Most failure tests also prove that the old
 * text survived.
 */
#include "store/Repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "StoreTestSupport.h"
#include "foundation/RepositoryErrors.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "store/MemoNote.h"
#include "store/NoteViewState.h"
#include "store/PlainMemoNote.h"
#include "store/URIOption.h"

namespace {

using RepositoryTest = StoreTest;

Repository& Repo() { return Repository::Instance(); }

// ---------------------------------------------------------------- queries

TEST_F(RepositoryTest, HeadlinesAndPhysicalPaths) {
  struct {
    const char16_t* uri;
    const char16_t* headline;
    std::u16string path;
  } cases[] = {
      {u"nerlo://default/", u"[root]", u"\\"},
      {u"nerlo://default/Work/", u"Work", u"\\Work\\"},
      {u"nerlo://default/Work/Plan.txt", u"Plan", u"\\Work\\Plan.txt"},
      {u"nerlo://default/Plan(1).chi", u"Plan(1)", u"\\Plan(1).chi"},
  };
  for (const auto& c : cases) {
    std::u16string headline, path;
    // The headline comes from the file name without its extension, and a suffix such as "(1)"
    // stays part of it. The root has no name and answers "[root]".
    ASSERT_TRUE(Repo().GetHeadline(Uri(c.uri), headline));
    EXPECT_EQ(headline, c.headline);
    ASSERT_TRUE(Repo().GetPhysicalPath(Uri(c.uri), path));
    // The expected paths are relative, so the fixture's root goes in front: for the Work folder
    // that is root plus "\Work\", with the trailing backslash kept.
    EXPECT_EQ(path, root + c.path);
  }
}

// A random name is sixteen digits with the extension .chs. Case matters for encryption but not for
// being a note: A.CHS is valid, yet counts as not encrypted.
TEST_F(RepositoryTest, GetOptionAnswers) {
  struct {
    const char16_t* uri;
    bool valid, folder, encrypted, randomName;
  } cases[] = {
      {u"nerlo://default/Work/", true, true, false, false},
      {u"nerlo://default/a.txt", true, false, false, false},
      {u"nerlo://default/a.chi", true, false, true, false},
      {u"nerlo://default/0123456789012345.chs", true, false, true, true},
      {u"nerlo://default/A.TXT", true, false, false, false},
      {u"nerlo://default/A.CHS", true, false, false, false},
  };
  for (const auto& c : cases) {
    URIOption option(URIOption::kAll);
    ASSERT_TRUE(Repo().GetOption(Uri(c.uri), option));
    EXPECT_EQ(option.valid, c.valid);
    EXPECT_EQ(option.folder, c.folder);
    EXPECT_EQ(option.encrypted, c.encrypted);
    EXPECT_EQ(option.randomName, c.randomName);
  }
  // Not a note: the other questions stay unanswered.
  URIOption option(URIOption::kAll);
  // Set to true beforehand, so that a field GetOption leaves alone can be told from one it
  // answered with false.
  option.encrypted = true;
  ASSERT_TRUE(Repo().GetOption(Uri(u"nerlo://default/readme.doc"), option));
  EXPECT_FALSE(option.valid);
  EXPECT_TRUE(option.encrypted);
}

// ---------------------------------------------------------------- Update

struct SaveCase {
  const char* name;
  const char* file;  // existing note below the root
  // With this set a save leaves the file name alone, whatever the new first line says.
  bool keepTitle;
  const char* taken;     // another file already there, or nullptr
  const char16_t* text;  // the new text
  const char* expectFile;
  const char16_t* expectUri;
  // The headline is that of the resulting file name, not of the text: a first line "Budget" saved
  // as Budget(1).txt reports "Budget(1)".
  const char16_t* expectHeadline;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class UpdateTest : public StoreTest, public ::testing::WithParamInterface<SaveCase> {};

// Update compares the first line of the new text with the file's title, leaving a numbered suffix
// out of account. Plan(1).txt with the first line "Plan" keeps its name, while "Budget" moves it
// to Budget.txt, or to Budget(1).txt if that is taken. An empty first line gives the name memo.
TEST_P(UpdateTest, RenamesOnlyWhenTheHeadlineChanged) {
  const SaveCase& c = GetParam();
  SetOptions({.keepTitle = c.keepTitle});
  PutNote(c.file, "old");
  if (c.taken) PutNote(c.taken, "other");
  std::u16string uriText = u"nerlo://default/" + FromUtf8(c.file);
  NoteURI newUri;
  std::u16string headline;
  ASSERT_TRUE(Repo().Update(Uri(uriText), c.text, newUri, headline));
  EXPECT_EQ(newUri.View(), c.expectUri);
  EXPECT_EQ(headline, c.expectHeadline);
  // The whole text is stored, its first line included; the headline is not split off into the file
  // name.
  EXPECT_EQ(ReadNote(c.expectFile), ToUtf8(c.text));
  // One side is made a std::string so that the characters are compared and not the two pointers.
  if (std::string(c.expectFile) != c.file) {
    EXPECT_FALSE(NoteExists(c.file));
  }
  // The file that already held the wanted name must not be overwritten by the renamed note.
  if (c.taken) {
    EXPECT_EQ(ReadNote(c.taken), "other");
  }
  EXPECT_FALSE(NoteExists(std::string(c.expectFile) + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateTest,
    ::testing::Values(
        SaveCase{"SameHeadlineKeepsSuffix", "Plan(1).txt", false, nullptr, u"Plan\r\nmore",
                 "Plan(1).txt", u"nerlo://default/Plan(1).txt", u"Plan(1)"},
        SaveCase{"NewHeadlineRenames", "Plan(1).txt", false, nullptr, u"Budget\r\nmore",
                 "Budget.txt", u"nerlo://default/Budget.txt", u"Budget"},
        SaveCase{"NewHeadlineTaken", "Work/Plan.txt", false, "Work/Budget.txt", u"Budget\r\nx",
                 "Work/Budget(1).txt", u"nerlo://default/Work/Budget(1).txt", u"Budget(1)"},
        SaveCase{"KeepTitleNeverRenames", "Plan.txt", true, nullptr, u"Budget\r\nx", "Plan.txt",
                 u"nerlo://default/Plan.txt", u"Plan"},
        SaveCase{"EmptyFirstLineIsMemo", "Plan.txt", false, nullptr, u"\r\nbody", "memo.txt",
                 u"nerlo://default/memo.txt", u"memo"}),
    [](const ::testing::TestParamInfo<SaveCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST_F(RepositoryTest, RenameOnSaveCarriesTheViewStateWithKeepCaret) {
  for (bool keepCaret : {false, true}) {
    SetOptions({.keepCaret = keepCaret});
    PutNote("Plan.txt", "Plan");
    ASSERT_TRUE(WriteViewState(root, u"Plan.txt", 3));
    NoteURI newUri;
    std::u16string headline;
    ASSERT_TRUE(Repo().Update(Uri(u"nerlo://default/Plan.txt"), u"Budget", newUri, headline));
    // With keepCaret the .tdt file follows the note to its new name; without it the file stays
    // behind under the old one.
    EXPECT_EQ(NoteExists("Budget.txt.tdt"), keepCaret);
    EXPECT_EQ(NoteExists("Plan.txt.tdt"), !keepCaret);
    URIOption option;
    // Budget.txt has to go before the second round, or the save there would find the name taken
    // and choose Budget(1).txt.
    ASSERT_TRUE(Repo().Delete(newUri, option));
    // Without keepCaret the view state is still there under the old name, and the next round must
    // start without it.
    DeleteViewState(root, u"Plan.txt");
  }
}

TEST_F(RepositoryTest, FirstSaveOfANewNote) {
  PlainMemoNote note;
  std::u16string headline;
  ASSERT_TRUE(note.InitNewMemo(u"", u"Idea\r\n", headline));
  NoteURI uri, newUri;
  ASSERT_TRUE(note.GetURI(uri));
  ASSERT_TRUE(Repo().Update(uri, u"Idea\r\nfirst", newUri, headline));
  EXPECT_EQ(newUri.View(), u"nerlo://default/Idea.txt");
  EXPECT_EQ(ReadNote("Idea.txt"), "Idea\r\nfirst");
  EXPECT_FALSE(NoteExists("Idea.txt.tmp"));
}

// A save in place that fails at any step leaves the old content under the
// note's name and no stray file: the new text goes to a file of its own,
// which takes the note's name only in the last step. A temporary file that
// the clean-up itself could not remove holds no text and goes at the next
// recovery.
struct FaultCase {
  const char* name;
  // Operation, which call of it fails, and the error that call reports. {Create, 2,
  // ERROR_SHARING_VIOLATION} lets the first open succeed and refuses the second.
  std::vector<std::tuple<FaultOp, int, DWORD>> faults;
  // The error the caller must see is the one that stopped the save. In WriteAndCleanUpFail that is
  // ERROR_DISK_FULL, although the clean-up afterwards runs into ERROR_ACCESS_DENIED twice.
  DWORD error;
  bool leftover;  // the clean-up failed too: a temporary file without text stays
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FailingSaveTest : public StoreTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailingSaveTest, KeepsTheOldContent) {
  PutNote("Plan.txt", "Plan\r\nold content");
  // Armed after the note is in place, so that the set-up cannot use up a fault meant for the save.
  for (auto [op, nth, error] : GetParam().faults) ArmFault(op, nth, error);
  NoteURI newUri;
  std::u16string headline;
  EXPECT_FALSE(Repo().Update(Uri(u"nerlo://default/Plan.txt"), u"Plan\r\nnew", newUri, headline));
  // Read before the faults are disarmed and the folder is listed, as either could replace the last
  // error.
  EXPECT_EQ(GetLastError(), GetParam().error);
  // The faults must be gone before the recovery below, which has to be able to delete the leftover
  // file.
  DisarmFaults();
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold content");
  EXPECT_EQ(ListNotes().size(), GetParam().leftover ? 2u : 1u);
  // Recovery also succeeds when there is nothing to clean up, as in the cases without a leftover.
  // It must remove the temporary file and leave the note's text alone.
  EXPECT_TRUE(Repo().RecoverLeftovers(Uri(u"nerlo://default/")));
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.txt"});
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold content");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailingSaveTest,
    ::testing::Values(
        FaultCase{"WriteFails", {{FaultOp::Write, 1, ERROR_DISK_FULL}}, ERROR_DISK_FULL, false},
        FaultCase{"OpenFails",
                  {{FaultOp::Create, 1, ERROR_SHARING_VIOLATION}},
                  ERROR_SHARING_VIOLATION,
                  false},
        FaultCase{"SecondOpenFails",
                  {{FaultOp::Create, 2, ERROR_SHARING_VIOLATION}},
                  ERROR_SHARING_VIOLATION,
                  false},
        // A rename would fail as well, but the note is never touched before
        // the last step.
        FaultCase{"WriteAndRenameFail",
                  {{FaultOp::Write, 1, ERROR_DISK_FULL}, {FaultOp::Rename, 1, ERROR_ACCESS_DENIED}},
                  ERROR_DISK_FULL,
                  false},
        // The new text's file can neither be overwritten nor deleted after
        // the failed write: it stays, without text, until the next recovery.
        FaultCase{"WriteAndCleanUpFail",
                  {{FaultOp::Write, 1, ERROR_DISK_FULL},
                   {FaultOp::Create, 3, ERROR_ACCESS_DENIED},
                   {FaultOp::Delete, 1, ERROR_ACCESS_DENIED}},
                  ERROR_DISK_FULL,
                  true},
        FaultCase{"RenameFails",
                  {{FaultOp::Rename, 1, ERROR_ACCESS_DENIED}},
                  ERROR_ACCESS_DENIED,
                  false}),
    [](const ::testing::TestParamInfo<FaultCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The new headline calls for another file, Budget.txt, so this save does not replace the note in
// place. When the write fails, the unfinished new file must go and the old one must stay under its
// name.
TEST_F(RepositoryTest, FailedSaveWithRenameLeavesTheOldFile) {
  PutNote("Plan.txt", "Plan\r\nold");
  ArmFault(FaultOp::Write, 1, ERROR_DISK_FULL);
  NoteURI newUri;
  std::u16string headline;
  EXPECT_FALSE(Repo().Update(Uri(u"nerlo://default/Plan.txt"), u"Budget\r\nnew", newUri, headline));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  DisarmFaults();
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.txt"});
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold");
}

TEST_F(RepositoryTest, HeadlineTooLongForAPathFailsTheSave) {
  PutNote("Plan.txt", "Plan\r\nold");
  // The first line alone is MAX_PATH characters long, so no path below the root can hold it. The
  // save has to refuse it rather than cut the name short.
  std::u16string text = std::u16string(MAX_PATH, u'L') + u"\r\nnew";
  NoteURI newUri;
  std::u16string headline;
  EXPECT_FALSE(Repo().Update(Uri(u"nerlo://default/Plan.txt"), text, newUri, headline));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.txt"});
  EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold");
}

// ---------------------------------------------------------------- Delete, Copy, Move, Rename

TEST_F(RepositoryTest, DeletingAFolderStopsAtAForeignFile) {
  PutNote("Work/a.txt", "a");
  PutNote("Work/readme.doc", "not a note");
  URIOption option;
  EXPECT_FALSE(Repo().Delete(Uri(u"nerlo://default/Work/"), option));
  EXPECT_EQ(GetLastError(), kErrorForeignFile);
  // Work/a.txt is left out of the checks on purpose: the deletion stops when it meets the foreign
  // file, and which notes went before that depends on the order of the walk.
  EXPECT_TRUE(NoteExists("Work/readme.doc"));
}

TEST_F(RepositoryTest, DeletingAFolderRemovesTheTree) {
  PutNote("Work/a.txt", "a");
  // The view state file is no note, but it does not stop the deletion as a foreign file would; it
  // goes with the tree.
  PutNote("Work/a.txt.tdt", "\x01");
  PutNote("Work/Sub/b.chi", "b");
  URIOption option;
  ASSERT_TRUE(Repo().Delete(Uri(u"nerlo://default/Work/"), option));
  EXPECT_FALSE(NoteExists("Work"));
}

// The copy is named after its headline without the old suffix, as long as that name is free in the
// destination: Plan(2).txt arrives in Home as Plan.txt.
TEST_F(RepositoryTest, CopyANote) {
  PutNote("Work/Plan(2).txt", "Plan\r\n");
  MakeHostDir("notes/Home");
  URIOption option;
  ASSERT_TRUE(
      Repo().Copy(Uri(u"nerlo://default/Work/Plan(2).txt"), Uri(u"nerlo://default/Home/"), option));
  // Both results must be set before the lines below dereference them.
  ASSERT_TRUE(option.newUri && option.newHeadline);
  EXPECT_EQ(option.newUri->View(), u"nerlo://default/Home/Plan.txt");
  EXPECT_EQ(*option.newHeadline, u"Plan");
  EXPECT_EQ(ReadNote("Home/Plan.txt"), "Plan\r\n");
  EXPECT_EQ(ReadNote("Work/Plan(2).txt"), "Plan\r\n");
}

TEST_F(RepositoryTest, CopyAndMoveFolders) {
  PutNote("Work/a.txt", "a");
  PutNote("Work/Sub/b.txt", "b");
  MakeHostDir("notes/Home");
  URIOption copy;
  // The folder itself is copied, not just its contents, so Work ends up as Home/Work and newUri
  // names that new folder.
  ASSERT_TRUE(Repo().Copy(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Home/"), copy));
  EXPECT_EQ(ReadNote("Home/Work/Sub/b.txt"), "b");
  EXPECT_EQ(copy.newUri->View(), u"nerlo://default/Home/Work/");

  URIOption move;
  // Allowed, because Work/Sub lies outside Home even though Home now contains a folder that is
  // also called Work. The move carries the earlier copy along, which gives
  // Work/Sub/Home/Work/a.txt.
  ASSERT_TRUE(Repo().Move(Uri(u"nerlo://default/Home/"), Uri(u"nerlo://default/Work/Sub/"), move));
  EXPECT_EQ(ReadNote("Work/Sub/Home/Work/a.txt"), "a");
  EXPECT_FALSE(NoteExists("Home"));
}

// Each refusal must come before anything is written, which the listings after the loop confirm for
// the whole tree.
TEST_F(RepositoryTest, CopyMoveRenameRefusals) {
  PutNote("Work/Sub/a.txt", "a");
  PutNote("Work/b.txt", "b");
  PutNote("0000111122223333.chs", "x");
  struct {
    const char* name;
    std::function<bool(URIOption&)> op;
    DWORD error;
  } cases[] = {
      {"copy into own subfolder",
       [](URIOption& o) {
         return Repo().Copy(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Work/Sub/"), o);
       },
       kErrorDestinationInsideSource},
      {"copy into itself",
       [](URIOption& o) {
         // A folder counts as lying inside itself, so copying Work into Work is refused like
         // copying it into Work/Sub.
         return Repo().Copy(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Work/"), o);
       },
       kErrorDestinationInsideSource},
      {"move into own subfolder",
       [](URIOption& o) {
         return Repo().Move(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Work/Sub/"), o);
       },
       kErrorDestinationInsideSource},
      {"copy into a note",
       [](URIOption& o) {
         return Repo().Copy(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Work/b.txt"), o);
       },
       kErrorNotNoteOrFolder},
      {"copy of a foreign file",
       [](URIOption& o) {
         // No file x.doc is put on disk, yet the error is not one about a missing file: the name
         // in the URI is enough to refuse it.
         return Repo().Copy(Uri(u"nerlo://default/x.doc"), Uri(u"nerlo://default/"), o);
       },
       kErrorNotNoteOrFolder},
      {"rename of a foreign file",
       [](URIOption& o) { return Repo().Rename(Uri(u"nerlo://default/x.doc"), u"y", o); },
       kErrorNotNoteOrFolder},
      {"rename of a random name",
       [](URIOption& o) {
         // A random name does not carry the headline, so there is no title in it to rename.
         return Repo().Rename(Uri(u"nerlo://default/0000111122223333.chs"), u"y", o);
       },
       kErrorRandomNameRename},
  };
  for (auto& c : cases) {
    URIOption option;
    // Reset for every case, or the same error left by the previous one could hide a refusal that
    // sets none.
    SetLastError(0);
    EXPECT_FALSE(c.op(option)) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"0000111122223333.chs", "Work"}));
  EXPECT_EQ(ListNotes("Work"), (std::vector<std::string>{"Sub", "b.txt"}));
  EXPECT_EQ(ListNotes("Work/Sub"), std::vector<std::string>{"a.txt"});
}

TEST_F(RepositoryTest, RenameRefusesAnExistingName) {
  PutNote("Plan.txt", "plan");
  PutNote("Budget.txt", "budget");
  URIOption option;
  // An explicit rename does not fall back to a numbered name as a save does: Budget is taken, so
  // the call fails and both files stay as they were.
  EXPECT_FALSE(Repo().Rename(Uri(u"nerlo://default/Plan.txt"), u"Budget", option));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadNote("Plan.txt"), "plan");
  EXPECT_EQ(ReadNote("Budget.txt"), "budget");

  ASSERT_TRUE(Repo().Rename(Uri(u"nerlo://default/Plan.txt"), u"Ideas", option));
  EXPECT_EQ(option.newUri->View(), u"nerlo://default/Ideas.txt");
  EXPECT_EQ(*option.newHeadline, u"Ideas");
  EXPECT_EQ(ReadNote("Ideas.txt"), "plan");
}

TEST_F(RepositoryTest, MoveOfANoteChangesNothing) {
  PutNote("a.txt", "a");
  MakeHostDir("notes/Work");
  URIOption option;
  EXPECT_TRUE(Repo().Move(Uri(u"nerlo://default/a.txt"), Uri(u"nerlo://default/Work/"), option));
  EXPECT_EQ(ReadNote("a.txt"), "a");
  EXPECT_TRUE(ListNotes("Work").empty());
}

// ---------------------------------------------------------------- encryption

bool IsRandomName(const std::string& name) {
  // The length is checked first, as substr(16) would throw on a name shorter than 16 characters.
  // Sixteen digits and the four characters of ".chs" make 20.
  if (name.size() != 20 || name.substr(16) != ".chs") return false;
  return std::all_of(name.begin(), name.begin() + 16, [](char c) { return c >= '0' && c <= '9'; });
}

// Runs each test with both naming styles for encrypted notes: false keeps the headline as the name
// with .chi, true gives a random name with .chs.
class CryptTest : public StoreTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool SafeNames() const { return GetParam(); }
};

TEST_P(CryptTest, EncryptAndDecryptANote) {
  SetOptions({.useSafeFileName = SafeNames()});
  const std::string text = "Plan\r\nsecret body\r\n";
  PutNote("Work/Plan.txt", text);
  ASSERT_TRUE(WriteViewState(root, u"Work\\Plan.txt", 4));
  // Answers for the password prompt, taken in order; when they run out the prompt behaves as
  // cancelled.
  passwords = {u"secret"};

  // The constructor argument selects which property SetOption is to change, and the field of the
  // same meaning carries the wanted value.
  URIOption encrypt(URIOption::kEncrypted);
  encrypt.encrypted = true;
  ASSERT_TRUE(Repo().SetOption(Uri(u"nerlo://default/Work/Plan.txt"), encrypt));
  EXPECT_EQ(prompts, std::vector<bool>{true});  // asked with confirmation
  ASSERT_TRUE(encrypt.newUri && encrypt.newHeadline);
  EXPECT_EQ(*encrypt.newHeadline, u"Plan");
  std::vector<std::string> files = ListNotes("Work");
  // A single file must be left, so the plain note and its view state file are both gone from the
  // folder.
  ASSERT_EQ(files.size(), 1u);
  if (SafeNames()) {
    EXPECT_TRUE(IsRandomName(files[0])) << files[0];
  } else {
    EXPECT_EQ(files[0], "Plan.chi");
  }
  EXPECT_EQ(encrypt.newUri->View(), u"nerlo://default/Work/" + FromUtf8(files[0]));
  EXPECT_EQ(ReadNote("Work/" + files[0]).substr(0, 4), "BF01");

  // The title of a random name is the headline of the text.
  pm.ForgetPassword();
  // After ForgetPassword the next prompt needs an answer again. A random name cannot be titled
  // without decrypting the note, so GetHeadline may have to ask.
  passwords = {u"secret"};
  std::u16string title;
  ASSERT_TRUE(Repo().GetHeadline(*encrypt.newUri, title));
  EXPECT_EQ(title, u"Plan");

  pm.ForgetPassword();
  passwords = {u"secret"};
  URIOption decrypt(URIOption::kEncrypted);
  decrypt.encrypted = false;
  ASSERT_TRUE(Repo().SetOption(*encrypt.newUri, decrypt));
  // Both naming styles lead back to Plan.txt, because the plain name is made from the headline of
  // the decrypted text.
  EXPECT_EQ(decrypt.newUri->View(), u"nerlo://default/Work/Plan.txt");
  EXPECT_EQ(ListNotes("Work"), std::vector<std::string>{"Plan.txt"});
  EXPECT_EQ(ReadNote("Work/Plan.txt"), text);
}

// Converts a folder with a subfolder and back under one password. The files take their names from
// the headlines on the way, so a.txt with the first line "Alpha" becomes Alpha.chi and returns as
// Alpha.txt, not as a.txt.
TEST_P(CryptTest, EncryptAndDecryptAFolderTree) {
  SetOptions({.useSafeFileName = SafeNames()});
  PutNote("Work/a.txt", "Alpha\r\none");
  PutNote("Work/Sub/b.txt", "Beta\r\ntwo");
  PutNote("Work/Sub/notes.doc", "foreign, left alone");
  // Lies beside the converted folder and shows that the walk does not leave it.
  PutNote("Other/c.txt", "Gamma");
  passwords = {u"pw"};

  URIOption encrypt(URIOption::kEncrypted);
  encrypt.encrypted = true;
  ASSERT_TRUE(Repo().SetOption(Uri(u"nerlo://default/Work/"), encrypt));
  EXPECT_EQ(prompts, std::vector<bool>{true});  // one question for the tree
  auto work = ListNotes("Work");
  auto sub = ListNotes("Work/Sub");
  ASSERT_EQ(work.size(), 2u);
  ASSERT_EQ(sub.size(), 2u);
  if (SafeNames()) {
    // The listing is in byte order, where digits come before letters, so index 0 is the note and
    // not "Sub" or "notes.doc".
    EXPECT_TRUE(IsRandomName(work[0])) << work[0];
    EXPECT_TRUE(IsRandomName(sub[0])) << sub[0];
  } else {
    EXPECT_EQ(work, (std::vector<std::string>{"Alpha.chi", "Sub"}));
    EXPECT_EQ(sub, (std::vector<std::string>{"Beta.chi", "notes.doc"}));
  }
  EXPECT_EQ(ReadNote("Other/c.txt"), "Gamma");

  // Everything is encrypted already: nothing changes, no question.
  prompts.clear();
  ASSERT_TRUE(Repo().SetOption(Uri(u"nerlo://default/Work/"), encrypt));
  EXPECT_EQ(ListNotes("Work"), work);

  pm.ForgetPassword();
  passwords = {u"pw"};
  URIOption decrypt(URIOption::kEncrypted);
  decrypt.encrypted = false;
  ASSERT_TRUE(Repo().SetOption(Uri(u"nerlo://default/Work/"), decrypt));
  // The prompts were cleared before the repeated encryption and not since, so a single entry also
  // proves that the repeat asked nothing. Decryption asks without confirmation, hence false.
  EXPECT_EQ(prompts, std::vector<bool>{false});
  EXPECT_EQ(ListNotes("Work"), (std::vector<std::string>{"Alpha.txt", "Sub"}));
  EXPECT_EQ(ListNotes("Work/Sub"), (std::vector<std::string>{"Beta.txt", "notes.doc"}));
  EXPECT_FALSE(NoteExists("Work/a.txt"));
  EXPECT_EQ(ReadNote("Work/Alpha.txt"), "Alpha\r\none");
  EXPECT_EQ(ReadNote("Work/Sub/Beta.txt"), "Beta\r\ntwo");
}

INSTANTIATE_TEST_SUITE_P(SafeFileName, CryptTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& testInfo) {
                           return std::string(testInfo.param ? "RandomNames" : "HeadlineNames");
                         });

// No answer is queued, so the prompt counts as cancelled and the conversion must end before the
// first note is touched.
TEST_F(RepositoryTest, FolderConversionWithoutPasswordChangesNothing) {
  PutNote("Work/a.txt", "a");
  URIOption encrypt(URIOption::kEncrypted);
  encrypt.encrypted = true;
  EXPECT_FALSE(Repo().SetOption(Uri(u"nerlo://default/Work/"), encrypt));
  EXPECT_EQ(GetLastError(), kErrorNoPassword);
  EXPECT_EQ(ListNotes("Work"), std::vector<std::string>{"a.txt"});
}

TEST_F(RepositoryTest, WrongPasswordLeavesTheFileAndForgetsThePassword) {
  NoteURI uri;
  uri = EncryptNote("Plan.txt", "Plan\r\nbody", u"right");
  // The encrypted bytes are compared later, which would also reveal a file that was written again
  // with the same text.
  const std::string before = ReadNote("Plan.chi");

  passwords = {u"wrong"};
  auto note = NoteFromURI(uri);
  ASSERT_TRUE(note);
  SecureText text;
  EXPECT_FALSE(note->GetMemoBody(&pm, text));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_FALSE(pm.HasPassword());
  EXPECT_EQ(ReadNote("Plan.chi"), before);

  // Decrypting with the wrong password fails the same way and keeps the file.
  passwords = {u"wrong"};
  // The wanted state is left at its default, which asks for decryption.
  URIOption decrypt(URIOption::kEncrypted);
  EXPECT_FALSE(Repo().SetOption(uri, decrypt));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_FALSE(pm.HasPassword());
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.chi"});
  EXPECT_EQ(ReadNote("Plan.chi"), before);

  // The same note object is used again after its failed read: a wrong password must not leave it
  // unusable.
  passwords = {u"right"};
  ASSERT_TRUE(note->GetMemoBody(&pm, text));
  EXPECT_EQ(text.view(), u"Plan\r\nbody");
}

// A folder's conversion with a password that proves wrong at a note: where
// the prompt is asked again (the program's dialog), the same note asks
// again and the right answer converts it and the rest; Cancel there ends the
// walk, the notes not reached left as they are. Without it (a password
// file) the note fails and the next note asks, as before.
TEST_F(RepositoryTest, FolderConversionAsksAgainAtTheNote) {
  const struct {
    const char* name;
    bool encrypt;
    bool askAgain;
    std::deque<std::u16string> answers;  // then Cancel
    bool converted;                      // the whole folder
    // Prompts expected in all. With "wrong" and then "pw" the first note asks twice and the second
    // uses the password that worked, which makes 2; two wrong answers and a Cancel make 3.
    std::size_t prompts;
  } cases[] = {
      {"decrypt: wrong, right", false, true, {u"wrong", u"pw"}, true, 2},
      {"decrypt: wrong, wrong, Cancel", false, true, {u"wrong", u"wrong2"}, false, 3},
      {"decrypt, not asked again: each note asks", false, false, {u"wrong", u"pw"}, false, 2},
      // The fingerprint refuses the first password (message 34).
      {"encrypt: refused, right", true, true, {u"wrong", u"pw"}, true, 2},
      {"encrypt: refused, Cancel", true, true, {u"wrong"}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(hostDir + "/notes/Work");
    // The setting and the fingerprint of the previous row are reset, so that the notes of this row
    // are prepared under the same conditions each time.
    pm.SetAskAgainWhenWrong(false);
    Property::Instance().fingerPrintPresent = false;
    if (c.encrypt) {
      PutNote("Work/a.txt", "Alpha\r\none");
      PutNote("Work/b.txt", "Beta\r\ntwo");
      // Plain notes give nothing to test a password against, so for encryption it is the
      // registered fingerprint that exposes the wrong one.
      RegisterFingerprint("pw");
    } else {
      EncryptNote("Work/a.txt", "Alpha\r\none", u"pw");
      EncryptNote("Work/b.txt", "Beta\r\ntwo", u"pw");
    }
    const std::vector<std::string> before = ListNotes("Work");
    pm.SetAskAgainWhenWrong(c.askAgain);
    // The set-up may have left the right password behind, and the conversion would then ask
    // nothing.
    pm.ForgetPassword();
    prompts.clear();
    boxes.clear();
    passwords = c.answers;
    URIOption option(URIOption::kEncrypted);
    option.encrypted = c.encrypt;
    EXPECT_EQ(Repo().SetOption(Uri(u"nerlo://default/Work/"), option), c.converted);
    EXPECT_EQ(prompts.size(), c.prompts);
    // Encryption asks with confirmation and decryption without, also when a note asks again.
    for (bool confirm : prompts) EXPECT_EQ(confirm, c.encrypt);
    const std::vector<std::string> after = ListNotes("Work");
    const char* wanted = c.encrypt ? ".chi" : ".txt";
    std::size_t convertedNotes = 0;
    // ends_with yields a bool, which adds 1 for each file that has the wanted extension.
    for (const std::string& name : after) convertedNotes += name.ends_with(wanted);
    if (c.converted) {
      EXPECT_EQ(convertedNotes, 2u);
    } else {
      // The folder reports the same error whether one note failed or none was converted, so a
      // caller cannot take it to mean that nothing changed.
      EXPECT_EQ(GetLastError(), kErrorSomeNotesFailed);
      // Cancelled at the first note: nothing converted; without asking
      // again the second note asks afresh and the right answer converts it.
      if (c.askAgain) {
        EXPECT_EQ(after, before);
      }
      EXPECT_EQ(convertedNotes, c.askAgain ? 0u : 1u);
    }
    if (c.encrypt) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.front().text, Msg(34));
    }
  }
  pm.SetAskAgainWhenWrong(false);
}

// When reading, a password that does not match the fingerprint can still be used if the user
// agrees. IDYES opens the note, as "used" is its real password; IDNO fails the read.
TEST_F(RepositoryTest, FingerprintMismatchOnReadAsksMessage33) {
  NoteURI uri;
  uri = EncryptNote("Plan.txt", "Plan\r\nbody", u"used");
  RegisterFingerprint("registered");

  struct {
    int answer;
    bool read;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const auto& c : cases) {
    boxes.clear();
    // Queued again for each round together with the password, since the refused password is
    // dropped and has to be asked for anew.
    boxAnswers = {c.answer};
    passwords = {u"used"};
    auto note = NoteFromURI(uri);
    SecureText text;
    EXPECT_EQ(note->GetMemoBody(&pm, text), c.read);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Msg(33));
    EXPECT_EQ(boxes[0].caption, Msg(35));
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    if (c.read) {
      EXPECT_EQ(text.view(), u"Plan\r\nbody");
    }
    // Either way the refused password is not kept.
    EXPECT_FALSE(pm.HasPassword());
  }

  // The matching password asks nothing.
  boxes.clear();
  passwords = {u"registered"};
  auto note = NoteFromURI(uri);
  SecureText text;
  // The fingerprint and the file are separate checks: "registered" passes the first without a box,
  // but the note was encrypted with "used".
  EXPECT_FALSE(note->GetMemoBody(&pm, text));  // it does not open this file
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_TRUE(boxes.empty());
}

// Saving is stricter than reading. A password that does not match the fingerprint is refused with
// a plain warning and no choice to go on, and the file on disk must keep its bytes.
TEST_F(RepositoryTest, FingerprintMismatchOnSaveRefusesWithMessage34) {
  NoteURI uri;
  uri = EncryptNote("Plan.txt", "Plan\r\nbody", u"used");
  const std::string before = ReadNote("Plan.chi");
  RegisterFingerprint("registered");
  passwords = {u"used"};
  NoteURI newUri;
  std::u16string headline;
  EXPECT_FALSE(Repo().Update(uri, u"Plan\r\nchanged", newUri, headline));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, Msg(34));
  EXPECT_EQ(boxes.back().caption, Msg(35));
  EXPECT_EQ(boxes.back().type, MB_OK | MB_ICONWARNING);
  EXPECT_FALSE(pm.HasPassword());
  EXPECT_EQ(ReadNote("Plan.chi"), before);
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Plan.chi"});
}

TEST_F(RepositoryTest, EncryptedNoteSavedAndRenamed) {
  NoteURI uri;
  uri = EncryptNote("Plan.txt", "Plan\r\nbody", u"pw");
  passwords = {u"pw"};
  NoteURI newUri;
  std::u16string headline;
  ASSERT_TRUE(Repo().Update(uri, u"Budget\r\nnew body", newUri, headline));
  EXPECT_EQ(newUri.View(), u"nerlo://default/Budget.chi");
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Budget.chi"});
  auto note = NoteFromURI(newUri);
  SecureText text;
  // No further answer is queued for reading back; a password that worked stays with the password
  // manager.
  ASSERT_TRUE(note->GetMemoBody(&pm, text));
  EXPECT_EQ(text.view(), u"Budget\r\nnew body");
}

// For a random name the headline has no influence on the file name, so a save that changes Plan to
// Budget stays under the same URI.
TEST_F(RepositoryTest, RandomNamedNoteKeepsItsNameAndCopiesUnderIt) {
  SetOptions({.useSafeFileName = true});
  NoteURI uri;
  uri = EncryptNote("Plan.txt", "Plan\r\nbody", u"pw");
  std::string name = ListNotes()[0];
  ASSERT_TRUE(IsRandomName(name));
  passwords = {u"pw"};
  NoteURI newUri;
  std::u16string headline;
  ASSERT_TRUE(Repo().Update(uri, u"Budget\r\nnew", newUri, headline));
  EXPECT_EQ(newUri.View(), uri.View());
  EXPECT_EQ(headline, u"Plan");  // the headline before the save
  EXPECT_EQ(ListNotes(), std::vector<std::string>{name});

  MakeHostDir("notes/Home");
  URIOption copy;
  ASSERT_TRUE(Repo().Copy(uri, Uri(u"nerlo://default/Home/"), copy));
  // The copy takes over the random name as long as it is free in the destination.
  EXPECT_EQ(ListNotes("Home"), std::vector<std::string>{name});
  // The copy reports the headline from the saved text, so it already shows "Budget" where the save
  // itself returned "Plan".
  EXPECT_EQ(*copy.newHeadline, u"Budget");
  EXPECT_EQ(copy.newUri->View(), u"nerlo://default/Home/" + FromUtf8(name));
  // A second copy into the same folder draws a new random name.
  URIOption again;
  ASSERT_TRUE(Repo().Copy(uri, Uri(u"nerlo://default/Home/"), again));
  auto home = ListNotes("Home");
  ASSERT_EQ(home.size(), 2u);
  EXPECT_TRUE(IsRandomName(home[0]) && IsRandomName(home[1]));
}

// A save that renames and cannot remove the old file leaves one note and
// says so; when even the new file cannot go, both stay and that is said.
TEST_F(RepositoryTest, RenameThatCannotRemoveTheOldFileLeavesOneNote) {
  struct Case {
    int failingDelete;  // 1: the old file's delete; 2: also the rollback
    DWORD error;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {1, ERROR_ACCESS_DENIED, {"Plan.txt"}},
      {2, kErrorSourceLeftBehind, {"Budget.txt", "Plan.txt"}},
  };
  // In the first round the rollback removes Budget.txt and the old note stays alone. In the second
  // the rollback fails too, so both files remain and the error changes to kErrorSourceLeftBehind,
  // which tells the caller about the duplicate.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingDelete);
    std::filesystem::remove_all(hostDir + "/notes");
    MakeHostDir("notes");
    PutNote("Plan.txt", "Plan\r\nold");
    if (c.failingDelete == 1) {
      ArmFault(FaultOp::Delete, 1, ERROR_ACCESS_DENIED);
    } else {
      // A read-only file is refused by the delete; then the rollback's
      // delete of the new file fails too.
      std::filesystem::permissions(hostDir + "/notes/Plan.txt", std::filesystem::perms::owner_read);
      ArmFault(FaultOp::Delete, 2, ERROR_ACCESS_DENIED);
    }
    NoteURI newUri;
    std::u16string headline;
    EXPECT_FALSE(
        Repo().Update(Uri(u"nerlo://default/Plan.txt"), u"Budget\r\nnew", newUri, headline));
    // Checked before the faults are disarmed and the files listed. The rollback of the first round
    // must not disturb the error of the failed delete.
    EXPECT_EQ(GetLastError(), c.error);
    DisarmFaults();
    EXPECT_EQ(ListNotes(), c.files);
    EXPECT_EQ(ReadNote("Plan.txt"), "Plan\r\nold");
    // Gives the read-only file of the second round its permissions back, so that it can be removed
    // afterwards.
    std::filesystem::permissions(hostDir + "/notes/Plan.txt", std::filesystem::perms::owner_all);
  }
}

// A note whose full path is just below the limit is saved in place again:
// the temporary copy's name gives way instead of failing the save.
TEST_F(RepositoryTest, NoteAtThePathLimitCanBeSavedAgain) {
  // MAX_PATH is 260 with the terminating null, so 259 characters is the longest path. At 255 a
  // name with ".tmp" added comes to 259 and still fits; at 259 it would come to 263, and a shorter
  // temporary name is needed.
  for (std::size_t length : {std::size_t{255}, std::size_t{259}}) {
    SCOPED_TRACE(length);
    // root + "\" + name + ".txt" == length characters.
    const std::size_t nameLength = length - root.size() - 1 - 4;
    const std::string name = "N" + std::string(nameLength - 1, 'x');
    PutNote(name + ".txt", "first\r\n");
    // Keeps the new first line "second" from renaming the note, which would replace the long name
    // under test with a short one.
    SetOptions({.keepTitle = true});
    NoteURI uri = Uri(u"nerlo://default/" + FromUtf8(name) + u".txt");
    NoteURI saved;
    std::u16string headline;
    ASSERT_TRUE(Repo().Update(uri, u"second\r\n", saved, headline)) << GetLastError();
    EXPECT_EQ(ReadNote(name + ".txt"), "second\r\n");
    EXPECT_EQ(ListNotes(), std::vector<std::string>{name + ".txt"});
    // The listing above expects exactly one file, so each round has to remove its note.
    std::filesystem::remove(hostDir + "/notes/" + name + ".txt");
  }
}

}  // namespace
