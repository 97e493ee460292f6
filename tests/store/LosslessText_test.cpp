// Whatever bytes a note holds come back unchanged: after open and save, after
// encrypt and decrypt, on each code page.
#include <gtest/gtest.h>

#include <string>

#include "StoreTestSupport.h"
#include "platform/Win32.h"
#include "store/MemoNote.h"
#include "store/PlainMemoNote.h"
#include "store/Repository.h"

namespace {

struct TextCase {
  const char* name;
  UINT page;
  std::string bytes;  // the whole file
};

// A linear congruential generator with a fixed seed, so each run and each failure sees the same
// bytes. The state wraps modulo 2^32, where the low bits repeat after short periods, so each byte
// is taken from bits 16 to 23.
std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  unsigned state = 2024;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return out;
}

// Notes that a careless round trip would change. The first case passes its length, 20, because a
// string built from the bare literal would end at the NUL after "before" and lose the rest.
const TextCase kCases[] = {
    {"Nul", 65001, std::string("Plan\r\nbefore\0after\r\n", 20)},
    {"Latin1InUtf8", 65001, "caf\xE9\r\nd\xE9j\xE0 vu\r\n"},
    {"RandomBytes", 65001, "Blob\r\n" + RandomBytes(3000)},
    {"Undefined1252", 1252, "Five \x81\x8D\x8F\x90\x9D\r\n\x80\x9F\xFF"},
    {"ShiftJis", 932, "\x93\xFA\x96\x7B\r\n\x87\x40\xED\x40\xFA\x5C\x83\r\nend\xA0"},
    {"ByteOrderMark", 65001, "\xEF\xBB\xBFTitle\r\nbody"},
    {"LineFeedsOnly", 65001, "Title\nsecond\nthird\n"},
    {"MixedLineEnds", 65001, "Title\r\none\ntwo\rthree\r\r\n"},
    {"ControlCharacters", 65001, "Ti\x1B[31mtle\x07\x7F\xC2\x85\r\n\x01\x02"},
};

class LosslessTextTest : public StoreTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  void TearDown() override {
    SetACPForTesting(0);
    StoreTest::TearDown();
  }

  // The note's text as the editor gets it.
  std::u16string Body(const NoteURI& uri) {
    std::unique_ptr<MemoNote> note = NoteFromURI(uri);
    EXPECT_TRUE(note);
    SecureText text;
    // The password manager is handed over for plain and encrypted notes alike, so both tests can
    // share this helper. A failure is recorded with ADD_FAILURE because ASSERT macros need a
    // function that returns void.
    if (!note || !note->GetMemoBody(&pm, text)) {
      ADD_FAILURE() << "no text";
      return {};
    }
    return std::u16string(text.view());
  }
};

TEST_P(LosslessTextTest, OpenAndSaveKeepsEveryByte) {
  const TextCase& c = GetParam();
  SetACPForTesting(c.page);
  // The first lines of these notes would suggest other names ("Plan", "Blob"); with keepTitle the
  // note stays Note.txt, which the URI comparison below relies on.
  SetOptions({.keepTitle = true});
  PutNote("Note.txt", c.bytes);
  const NoteURI uri = Uri(u"nerlo://default/Note.txt");
  NoteURI saved;
  std::u16string headline;
  ASSERT_TRUE(Repository::Instance().Update(uri, Body(uri), saved, headline));
  EXPECT_EQ(saved.View(), uri.View());
  EXPECT_EQ(ReadNote("Note.txt"), c.bytes);
}

TEST_P(LosslessTextTest, EncryptAndDecryptKeepEveryByte) {
  const TextCase& c = GetParam();
  SetACPForTesting(c.page);
  SetOptions({.keepTitle = true});
  const NoteURI crypted = EncryptNote("Note.txt", c.bytes, u"secret");
  ASSERT_TRUE(crypted.IsValid());
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Note.chi"});
  // The text read from the container is the text of the plain note.
  passwords = {u"secret"};
  SetACPForTesting(c.page);
  std::u16string wide;
  // The expected text is decoded straight from the original bytes, so a byte changed inside the
  // container shows here even if decrypting were to change it back.
  ASSERT_TRUE(MultiByteToWide(c.page, c.bytes, wide));
  EXPECT_EQ(Body(crypted), wide);

  URIOption decrypt(URIOption::kEncrypted);
  decrypt.encrypted = false;
  // Decrypting swaps the container for a plain file of the same name; the listing shows that
  // Note.chi is gone as well.
  ASSERT_TRUE(Repository::Instance().SetOption(crypted, decrypt));
  EXPECT_EQ(ListNotes(), std::vector<std::string>{"Note.txt"});
  EXPECT_EQ(ReadNote("Note.txt"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, LosslessTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The name a note gets from its first line.
TEST_F(StoreTest, HeadlineNamesLeaveOutTheByteOrderMarkAndControlCharacters) {
  struct Case {
    std::string bytes;
    std::string file;
  };
  // Only the name is filtered: ESC, BEL, DEL and U+0085 (the bytes C2 85) drop out, while "[31m"
  // stays as ordinary characters. The file itself must still hold every byte.
  const Case cases[] = {
      {"\xEF\xBB\xBFPlan\r\nbody", "Plan.txt"},
      {"Ti\x1B[31mtle\x07\x7F\xC2\x85\r\n", "Ti[31mtle.txt"},
      {"caf\xE9\r\n", "caf\xE9.txt"},  // not UTF-8: the bytes go into the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::u16string text = FromUtf8(c.bytes);
    PlainMemoNote note;
    std::u16string headline;
    // This picks the name from the first line but the file comes with Update, which is why the
    // second note further down finds the name taken.
    ASSERT_TRUE(note.InitNewMemo(u"", text, headline));
    NoteURI uri;
    ASSERT_TRUE(note.GetURI(uri));
    NoteURI saved;
    ASSERT_TRUE(Repository::Instance().Update(uri, text, saved, headline));
    EXPECT_EQ(ReadNote(c.file), c.bytes);
    // A second note with the same first line gets a visibly different name.
    PlainMemoNote second;
    ASSERT_TRUE(second.InitNewMemo(u"", text, headline));
    // Cutting the four characters of ".txt" and adding the number turns "Plan.txt" into
    // "Plan(1).txt".
    EXPECT_EQ(ToUtf8(second.GetMemoPath()), c.file.substr(0, c.file.size() - 4) + "(1).txt");
  }
}

}  // namespace
