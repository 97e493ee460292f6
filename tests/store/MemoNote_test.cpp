#include "store/MemoNote.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "store/NoteURI.h"
#include "store/NoteViewState.h"
#include "store/PlainMemoNote.h"

namespace {

using MemoNoteTest = StoreTest;

// The headline ends at the first CR or LF. Characters unfit for a file name are removed, not
// replaced, and blanks are trimmed at the end but kept at the start. Filtering comes before the
// fallback: "::  " shrinks to two blanks, then to nothing, and so becomes "memo".
TEST(ExtractHeadline, FirstLineFilteredAndTrimmed) {
  struct {
    const char16_t* text;
    const char16_t* headline;
  } cases[] = {
      {u"  Shopping list: milk\r\nbread", u"  Shopping list milk"},
      {u"Plan\nsecond", u"Plan"},
      {u"Plan   \r\n", u"Plan"},
      {u"a\\b/c:d,e;f*g?h<i>j\"k\tl", u"abcdefghijkl"},
      {u"", u"memo"},
      {u"\r\nsecond line", u"memo"},
      {u"::  ", u"memo"},
      {u"only line", u"only line"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractHeadline(c.text), c.headline);
}

// A suffix in parentheses is dropped when it is a number; "(x)" is part of the name and stays.
TEST(GetNameFromPath, DropsFolderExtensionAndSuffix) {
  EXPECT_EQ(GetNameFromPath(u"Work\\Plan(2).txt"), u"Plan");
  EXPECT_EQ(GetNameFromPath(u"Plan.chi"), u"Plan");
  EXPECT_EQ(GetNameFromPath(u"a\\b\\Plan(x).txt"), u"Plan(x)");
}

// The tree asks for a listed note's icon without making the note: the
// same icon, the same "no note" and the same refusal as the note object.
TEST(MemoNoteIcon, AgreesWithTheNoteTheFactoryMakes) {
  // With ".txt" added this comes to MAX_PATH - 1 characters, the longest path that leaves room for
  // the terminating null. The next one is a character longer and reaches MAX_PATH.
  const std::u16string longest(MAX_PATH - 1 - 4, u'a');
  const std::u16string tooLong(MAX_PATH - 4, u'a');
  const std::u16string cases[] = {
      u"Plan.txt",         u"Work\\Plan.TXT", u"Secret.chi",  u"Old.CHS",
      u"Plan.tdt",         u"Plan.txt.bak",   u"txt",         u".txt",
      u"Plan",             longest + u".txt", tooLong + u".txt", tooLong + u".png",
  };
  for (const std::u16string& path : cases) {
    SCOPED_TRACE(ToUtf8(path));
    std::unique_ptr<MemoNote> note;
    // The error is cleared before each of the two calls, so that a value left by the first cannot
    // pass for one set by the second.
    SetLastError(ERROR_SUCCESS);
    const bool made = MemoNoteFactory(u"", path, note);
    const DWORD madeError = GetLastError();
    SetLastError(ERROR_SUCCESS);
    int icon = 0;
    EXPECT_EQ(MemoNoteIcon(path, icon), made);
    EXPECT_EQ(GetLastError(), madeError);
    // Without a note the icon must be -1. The variable starts at 0, so MemoNoteIcon has to write
    // the -1 itself.
    EXPECT_EQ(icon, note ? note->GetMemoIcon() : -1);
  }
}

TEST_F(MemoNoteTest, NewNotesGetFreeNames) {
  // memo.txt, then memo(1).txt, memo(2).txt for empty headlines.
  const char16_t* expected[] = {u"memo.txt", u"memo(1).txt", u"memo(2).txt"};
  const char16_t* headlines[] = {u"memo", u"memo(1)", u"memo(2)"};
  for (int i = 0; i < 3; ++i) {
    PlainMemoNote note;
    std::u16string headline;
    ASSERT_TRUE(note.InitNewMemo(u"", u"\r\nbody", headline));
    EXPECT_EQ(note.GetMemoPath(), expected[i]);
    EXPECT_EQ(headline, headlines[i]);
    SecureBytes bytes(reinterpret_cast<const std::uint8_t*>("x"), 1);
    // Saving creates the file, which is what makes the name taken in the next round; InitNewMemo
    // alone would leave it free.
    ASSERT_TRUE(note.SaveData(nullptr, bytes, note.GetFullPath()));
  }
}

TEST_F(MemoNoteTest, PlanAfterPlanAndPlan1IsPlan2) {
  PutNote("Work/Plan.txt", "Plan");
  PutNote("Work/Plan(1).txt", "Plan");
  PutNote("Work/Plan(2).chi", "not the same extension");
  std::u16string full, relative, headline;
  // Plan.txt and Plan(1).txt are taken, so the number goes up to 2. Plan(2).chi does not count,
  // since the whole file name with its extension is compared. The headline comes back with the
  // number in it.
  ASSERT_TRUE(MakeUniqueFileName(u"Work\\", u"Plan", u".txt", full, relative, headline));
  EXPECT_EQ(relative, u"Work\\Plan(2).txt");
  EXPECT_EQ(full, root + u"\\Work\\Plan(2).txt");
  EXPECT_EQ(headline, u"Plan(2)");
  // Another extension is not in the way.
  ASSERT_TRUE(MakeUniqueFileName(u"Work\\", u"Plan", u".chi", full, relative, headline));
  EXPECT_EQ(relative, u"Work\\Plan.chi");
}

TEST_F(MemoNoteTest, TooLongNameIsRefusedBeforeAnyFileIsMade) {
  std::u16string name(MAX_PATH, u'x');
  std::u16string full, relative, headline;
  EXPECT_FALSE(MakeUniqueFileName(u"", name, u".txt", full, relative, headline));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_TRUE(ListNotes().empty());
}

TEST_F(MemoNoteTest, CopyDropsTheNumberSuffix) {
  PutNote("Work/Plan(2).txt", "Plan\r\n");
  MakeHostDir("notes/Home");
  auto note = NoteFromURIString(u"nerlo://default/Work/Plan(2).txt");
  ASSERT_TRUE(note);
  std::u16string headline;
  // The search for a free name starts from the bare "Plan", not from "Plan(2)", so the copy loses
  // its number as long as the target folder has no Plan.txt.
  auto copy = note->CopyMemo(u"Home\\", headline);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetMemoPath(), u"Home\\Plan.txt");
  EXPECT_EQ(headline, u"Plan");
  EXPECT_EQ(ReadNote("Home/Plan.txt"), "Plan\r\n");
  // A second copy finds the name taken.
  auto again = note->CopyMemo(u"Home\\", headline);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetMemoPath(), u"Home\\Plan(1).txt");
}

TEST_F(MemoNoteTest, RenameRefusesEmptyAndTakenNames) {
  PutNote("Plan.txt", "plan");
  PutNote("Budget.txt", "budget");
  auto note = NoteFromURIString(u"nerlo://default/Plan.txt");
  ASSERT_TRUE(note);

  EXPECT_FALSE(note->RenameMemo(u""));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
  // Nothing but filtered characters would make a file ".txt" that no
  // listing shows.
  EXPECT_FALSE(note->RenameMemo(u"::"));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);

  EXPECT_FALSE(note->RenameMemo(u"Budget"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadNote("Plan.txt"), "plan");
  EXPECT_EQ(ReadNote("Budget.txt"), "budget");
  // After a refused rename the note object must still point to its old file, or a later save would
  // go to the wrong one.
  EXPECT_EQ(note->GetMemoPath(), u"Plan.txt");
}

TEST_F(MemoNoteTest, RenameFiltersTheNameAndCarriesTheViewState) {
  PutNote("Plan.txt", "plan");
  // The view state lives in Plan.txt.tdt, named after the note, so a rename that left it behind
  // would lose the position.
  ASSERT_TRUE(WriteViewState(root, u"Plan.txt", 42));
  auto note = NoteFromURIString(u"nerlo://default/Plan.txt");
  ASSERT_TRUE(note);
  ASSERT_TRUE(note->RenameMemo(u"New: plan"));
  EXPECT_EQ(note->GetMemoPath(), u"New plan.txt");
  EXPECT_EQ(ReadNote("New plan.txt"), "plan");
  EXPECT_FALSE(NoteExists("Plan.txt"));
  std::int32_t position = 0;
  EXPECT_TRUE(ReadViewState(root, u"New plan.txt", position));
  EXPECT_EQ(position, 42);
  EXPECT_FALSE(NoteExists("Plan.txt.tdt"));
}

TEST_F(MemoNoteTest, BytesStayAsOnDiskInTheCodePage) {
  SetACPForTesting(1252);
  const std::string onDisk = "Caf\xe9\r\nline two\r\n";
  PutNote("cafe.txt", onDisk);
  auto note = NoteFromURIString(u"nerlo://default/cafe.txt");
  ASSERT_TRUE(note);
  SecureBytes bytes;
  // A plain note needs no password, so null will do for the password manager. This call gives the
  // raw bytes of the file; GetMemoBody below decodes them by the code page, where E9 is U+00E9.
  ASSERT_TRUE(note->GetMemoBodyA(nullptr, bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), onDisk);
  SecureText text;
  ASSERT_TRUE(note->GetMemoBody(nullptr, text));
  EXPECT_EQ(text.view(), u"Caf\u00e9\r\nline two\r\n");

  // The new text is 13 bytes against 16 on disk. A save that did not cut the file would leave the
  // old "o\r\n" at its end.
  std::string back = ConvertToMultiByte(u"Caf\u00e9\r\nshorter");
  SecureBytes out(reinterpret_cast<const std::uint8_t*>(back.data()), back.size());
  ASSERT_TRUE(note->SaveData(nullptr, out, note->GetFullPath()));
  EXPECT_EQ(ReadNote("cafe.txt"), "Caf\xe9\r\nshorter");
}

TEST_F(MemoNoteTest, DeleteWritesZerosOverTheNoteFirst) {
  PutNote("Plan.txt", std::string(100, 'A'));
  ASSERT_TRUE(WriteViewState(root, u"Plan.txt", 7));
  auto note = NoteFromURIString(u"nerlo://default/Plan.txt");
  ASSERT_TRUE(note);
  // The first deletion is the view-state file's; make the note's fail so
  // that what was written over it can be read.
  ArmFault(FaultOp::Delete, 2, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(note->DeleteMemoData());
  EXPECT_FALSE(NoteExists("Plan.txt.tdt"));
  // The 100 bytes are overwritten up to the next multiple of 64, hence 128 zeros.
  EXPECT_EQ(ReadNote("Plan.txt"), std::string(128, '\0'));

  DisarmFaults();
  // The view state is already gone by now, and its absence must not make the second attempt fail.
  EXPECT_TRUE(note->DeleteMemoData());
  EXPECT_FALSE(NoteExists("Plan.txt"));
}

// The length written is (size / 64 + 1) * 64. A size that is already a multiple gets a whole
// further block, so 64 gives 128, and an empty file gets 64 bytes.
TEST_F(MemoNoteTest, WipeFileRoundsUpToTheNextBlock) {
  struct {
    std::size_t size;
    std::size_t written;
  } cases[] = {{0, 64}, {63, 64}, {64, 128}, {100, 128}, {200, 256}};
  for (const auto& c : cases) {
    PutNote("w.txt", std::string(c.size, 'z'));
    // Refusing the deletion leaves the overwritten file in place, so its content can be read back.
    ArmFault(FaultOp::Delete, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WipeFile(root + u"\\w.txt"));
    EXPECT_EQ(ReadNote("w.txt"), std::string(c.written, '\0')) << c.size;
    DisarmFaults();
  }
  // The file from the last round is still there, because its deletion was refused; with the fault
  // gone it can be removed.
  EXPECT_TRUE(WipeFile(root + u"\\w.txt"));
  EXPECT_FALSE(NoteExists("w.txt"));
}

TEST_F(MemoNoteTest, NoteFromURIRefusesWhatNamesNoNote) {
  struct {
    std::u16string uri;
    DWORD error;
  } cases[] = {
      {u"http://default/a.txt", ERROR_INVALID_DATA},
      {u"nerlo://default", ERROR_INVALID_DATA},
      {u"nerlo://default/Work/", ERROR_INVALID_DATA},
      {u"nerlo://default/readme.doc", ERROR_INVALID_DATA},
      {u"nerlo://default/a.txt.tdt", ERROR_INVALID_DATA},
      {u"nerlo://default/" + std::u16string(MAX_PATH, u'x') + u".txt", ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(NoteFromURIString(c.uri), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // No such file exists: a note object is made from the location alone. The extension is matched
  // ignoring case, and the path keeps the case it was given.
  auto plain = NoteFromURIString(u"nerlo://default/Work/a.TXT");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->IsEncrypted());
  EXPECT_EQ(plain->GetMemoPath(), u"Work\\a.TXT");
  auto crypted = NoteFromURIString(u"nerlo://default/x.chs");
  ASSERT_TRUE(crypted);
  EXPECT_TRUE(crypted->IsEncrypted());
  // A ".chs" note is opened as an encrypted one but reports ".chi" as its extension.
  EXPECT_EQ(crypted->GetExtension(), u".chi");
  NoteURI uri;
  ASSERT_TRUE(plain->GetURI(uri));
  EXPECT_EQ(uri.View(), u"nerlo://default/Work/a.TXT");
}

TEST_F(MemoNoteTest, ReadOnlyAttribute) {
  PutNote("ro.txt", "x");
  auto note = NoteFromURIString(u"nerlo://default/ro.txt");
  ASSERT_TRUE(note);
  // Starts as true so that the false expected below must have been written by the call.
  bool readOnly = true;
  ASSERT_TRUE(note->IsReadOnly(readOnly));
  EXPECT_FALSE(readOnly);
  ASSERT_TRUE(SetFileAttributesW(note->GetFullPath(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(note->IsReadOnly(readOnly));
  EXPECT_TRUE(readOnly);
  ASSERT_TRUE(SetFileAttributesW(note->GetFullPath(), FILE_ATTRIBUTE_NORMAL));
  auto missing = NoteFromURIString(u"nerlo://default/missing.txt");
  // The note object can be made for a missing file, but its attributes cannot be read, so the
  // query fails.
  EXPECT_FALSE(missing->IsReadOnly(readOnly));
}

using ViewStateTest = StoreTest;

TEST_F(ViewStateTest, WriteReadMoveDelete) {
  ASSERT_TRUE(WriteViewState(root, u"a.txt", 0x01020304));
  // The file is a byte 1 followed by the position as four bytes, lowest first: 0x01020304 is
  // stored as 04 03 02 01.
  EXPECT_EQ(ReadNote("a.txt.tdt"), std::string("\x01\x04\x03\x02\x01", 5));
  std::int32_t position = 0;
  ASSERT_TRUE(ReadViewState(root, u"a.txt", position));
  EXPECT_EQ(position, 0x01020304);

  // The target already has a view state, with position 9; moving must replace it. MoveViewState
  // takes the full paths of the notes, not of their ".tdt" files.
  PutNote("b.txt.tdt", std::string("\x01\x09\x00\x00\x00", 5));
  ASSERT_TRUE(MoveViewState(root + u"\\a.txt", root + u"\\b.txt"));
  ASSERT_TRUE(ReadViewState(root, u"b.txt", position));
  EXPECT_EQ(position, 0x01020304);
  EXPECT_FALSE(NoteExists("a.txt.tdt"));

  EXPECT_TRUE(DeleteViewState(root, u"b.txt"));
  EXPECT_FALSE(ReadViewState(root, u"b.txt", position));
  EXPECT_EQ(position, 0);
}

// The position is set to 5 before the odd files are read, so a 0 afterwards shows that it was
// written. A file with another first byte reads as success with position 0, while one that is too
// short or missing reads as failure, also with 0.
TEST_F(ViewStateTest, OddFilesGivePositionZero) {
  std::int32_t position = 5;
  PutNote("v2.txt.tdt", std::string("\x02\x09\x00\x00\x00", 5));
  EXPECT_TRUE(ReadViewState(root, u"v2.txt", position));
  EXPECT_EQ(position, 0);
  position = 5;
  PutNote("short.txt.tdt", std::string("\x01\x09\x00", 3));
  EXPECT_FALSE(ReadViewState(root, u"short.txt", position));
  EXPECT_EQ(position, 0);
  position = 5;
  EXPECT_FALSE(ReadViewState(root, u"none.txt", position));
  EXPECT_EQ(position, 0);
  // The four bytes are read back as a signed number, so a negative position survives.
  ASSERT_TRUE(WriteViewState(root, u"neg.txt", -3));
  EXPECT_TRUE(ReadViewState(root, u"neg.txt", position));
  EXPECT_EQ(position, -3);
}

}  // namespace
