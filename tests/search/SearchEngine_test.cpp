// The pattern matcher: case folding of ASCII letters only, forward and
// backward searches with skip-one, byte offsets under multibyte pages,
// rejected patterns, and the note search by text and by file name.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "search/SearchEngine.h"
#include "search/SearchErrors.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "support/RunawayPatterns.h"
#include "support/TestSupport.h"

namespace {

class SearchEngineTest : public TempDirTest {
 protected:
  // Compiles or fails the test.
  SearchEngine& Compile(std::u16string_view pattern, bool caseSensitive = true) {
    engine_ = std::make_unique<SearchEngine>();
    engine_->Init(false, false, nullptr);
    std::string error;
    EXPECT_TRUE(engine_->Prepare(pattern, caseSensitive, error)) << error;
    return *engine_;
  }
  std::unique_ptr<SearchEngine> engine_;
};

struct FoldCase {
  UINT codePage;
  std::u16string pattern;
  std::string text;  // bytes in the code page
  bool caseSensitive;
  bool matches;
  int start, end;
};

TEST_F(SearchEngineTest, FoldsOnlyAsciiLetters) {
  const FoldCase cases[] = {
      {65001, u"abc", "xABCx", false, true, 1, 4},
      {65001, u"abc", "xABCx", true, false, 0, 0},
      {65001, u"ABC", "xabcx", false, true, 1, 4},
      {65001, u"\u00e9", "\xC3\x89", false, false, 0, 0},  // é vs É
      {65001, u"\u00e9", "x\xC3\xA9", false, true, 1, 3},  // é vs é
      {65001, u"k", "\xE2\x84\xAA", false, false, 0, 0},   // Kelvin sign
      {65001, u"ss", "\xC3\x9F", false, false, 0, 0},      // sharp s
      {65001, u"\u0434", "\xD0\x94", false, false, 0, 0},  // д vs Д
      {1252, u"\u00e9", "\xC9", false, false, 0, 0},       // é vs É
      {1252, u"caf\u00e9", "CAF\xE9", false, true, 0, 4},
      {1251, u"\u0434", "\xC4", false, false, 0, 0},     // д vs Д
      {932, u"\uff41", "\x82\x60", false, false, 0, 0},  // full-width a vs A
      {932, u"\uff41", "\x82\x81", false, true, 0, 2},
      {932, u"a\uff41", "A\x82\x81", false, true, 0, 3},
      // An inline (?i) folds by the same rule as the option.
      {65001, u"(?i)abc", "xABCx", true, true, 1, 4},
      {65001, u"(?i)caf\u00e9", "CAF\xC3\xA9", true, true, 0, 5},
      {65001, u"(?i)caf\u00e9", "caf\xC3\x89", true, false, 0, 0},  // é vs É
      {65001, u"(?i)\u0434", "\xD0\x94", true, false, 0, 0},        // д vs Д
      {65001, u"(?i:\u0414)", "\xD0\xB4", true, false, 0, 0},       // Д vs д
      {65001, u"(?i)\uff41", "\xEF\xBC\xA1", true, false, 0, 0},    // full-width a vs A
      {65001, u"(?i)k", "\xE2\x84\xAA", true, false, 0, 0},         // Kelvin sign
      {65001, u"(?i)[a-z]", "\xE2\x84\xAA", true, false, 0, 0},
      {65001, u"(?i)ss", "\xC3\x9F", true, false, 0, 0},  // sharp s
      {65001, u"[a-z]", "\xE2\x84\xAA", false, false, 0, 0},
      {1252, u"(?i)\u00e9", "\xC9", true, false, 0, 0},
      {1251, u"(?i)\u0434", "\xC4", true, false, 0, 0},
      {932, u"(?i)\uff41", "\x82\x60", true, false, 0, 0},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.codePage << " text " << c.text);
    SetACPForTesting(c.codePage);
    SearchEngine& engine = Compile(c.pattern, c.caseSensitive);
    ASSERT_EQ(engine.SearchForward(c.text, 0, false), c.matches);
    if (c.matches) {
      EXPECT_EQ(engine.MatchStart(), c.start);
      EXPECT_EQ(engine.MatchEnd(), c.end);
    }
  }
}

TEST_F(SearchEngineTest, ForwardSkipOne) {
  // "ab ab ab": matches at 0, 3 and 6; the text ends at 8.
  const std::string text = "ab ab ab";
  SearchEngine& engine = Compile(u"ab");
  struct {
    int start;
    bool skipOne;
    int expected;  // -1: not found
  } cases[] = {
      {0, false, 0}, {0, true, 3},  {3, true, 6},   {4, false, 6},
      {6, true, -1}, {8, true, -1}, {8, false, -1}, {9, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " skip " << c.skipOne);
    bool found = engine.SearchForward(text, c.start, c.skipOne);
    ASSERT_EQ(found, c.expected >= 0);
    if (found) {
      EXPECT_EQ(engine.MatchStart(), c.expected);
      EXPECT_EQ(engine.MatchEnd(), c.expected + 2);
    }
  }
  // At the terminating NUL skip-one does not move: an empty match there is
  // still found.
  SearchEngine& anchored = Compile(u"$");
  ASSERT_TRUE(anchored.SearchForward(text, 8, true));
  EXPECT_EQ(anchored.MatchStart(), 8);
}

TEST_F(SearchEngineTest, BackwardSkipOne) {
  const std::string text = "ab ab ab";
  SearchEngine& engine = Compile(u"ab");
  struct {
    int start;
    bool skipOne;
    int expected;
  } cases[] = {
      {8, false, 6}, {6, false, 6}, {6, true, 3},  {3, true, 0},
      {1, false, 0}, {0, false, 0}, {0, true, -1}, {20, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " skip " << c.skipOne);
    bool found = engine.SearchBackward(text, c.start, c.skipOne);
    ASSERT_EQ(found, c.expected >= 0);
    if (found) {
      EXPECT_EQ(engine.MatchStart(), c.expected);
      EXPECT_EQ(engine.MatchEnd(), c.expected + 2);
    }
  }
}

TEST_F(SearchEngineTest, ByteOffsetsUnderShiftJis) {
  SetACPForTesting(932);
  // 表 is 0x95 0x5C: its trail byte is the ASCII backslash. 示 is 0x8E 0xA6.
  const std::string text =
      "\x95\x5C\x8E\xA6"
      "abc\x95\x5C";
  SearchEngine& abc = Compile(u"abc");
  ASSERT_TRUE(abc.SearchForward(text, 0, false));
  EXPECT_EQ(abc.MatchStart(), 4);
  EXPECT_EQ(abc.MatchEnd(), 7);

  // A backslash pattern never matches the trail byte of 表.
  SearchEngine& backslash = Compile(u"\\\\");
  EXPECT_FALSE(backslash.SearchForward(text, 0, false));
  EXPECT_FALSE(backslash.SearchBackward(text, 9, false));

  SearchEngine& hyo = Compile(u"\u8868");  // 表
  ASSERT_TRUE(hyo.SearchForward(text, 0, false));
  EXPECT_EQ(hyo.MatchStart(), 0);
  EXPECT_EQ(hyo.MatchEnd(), 2);
  ASSERT_TRUE(hyo.SearchForward(text, 0, true));
  EXPECT_EQ(hyo.MatchStart(), 7);
  EXPECT_EQ(hyo.MatchEnd(), 9);
  ASSERT_TRUE(hyo.SearchBackward(text, 7, true));
  EXPECT_EQ(hyo.MatchStart(), 0);

  // One character of the page is two bytes wide.
  SearchEngine& dot = Compile(u"c.");
  ASSERT_TRUE(dot.SearchForward(text, 0, false));
  EXPECT_EQ(dot.MatchStart(), 6);
  EXPECT_EQ(dot.MatchEnd(), 9);
}

TEST_F(SearchEngineTest, ByteOffsetsUnderUtf8) {
  SetACPForTesting(65001);
  // é is two bytes, 表 three.
  const std::string text =
      "\xC3\xA9\xE8\xA1\xA8"
      "abc\xE8\xA1\xA8";
  SearchEngine& abc = Compile(u"abc");
  ASSERT_TRUE(abc.SearchForward(text, 0, false));
  EXPECT_EQ(abc.MatchStart(), 5);
  EXPECT_EQ(abc.MatchEnd(), 8);

  SearchEngine& hyo = Compile(u"\u8868");
  ASSERT_TRUE(hyo.SearchForward(text, 0, true));
  EXPECT_EQ(hyo.MatchStart(), 2);
  EXPECT_EQ(hyo.MatchEnd(), 5);
  ASSERT_TRUE(hyo.SearchForward(text, 2, true));
  EXPECT_EQ(hyo.MatchStart(), 8);
  EXPECT_EQ(hyo.MatchEnd(), 11);
  ASSERT_TRUE(hyo.SearchBackward(text, 8, true));
  EXPECT_EQ(hyo.MatchStart(), 2);

  SearchEngine& dot = Compile(u"^.");
  ASSERT_TRUE(dot.SearchForward(text, 0, false));
  EXPECT_EQ(dot.MatchEnd(), 2);
}

TEST_F(SearchEngineTest, RejectsMalformedPatternsWithTheLibrarysText) {
  const struct {
    std::u16string pattern;
    std::string message;
  } cases[] = {
      {u"(", "end pattern with unmatched parenthesis"},
      {u"abc)", "unmatched close parenthesis"},
      {u"[a", "premature end of char-class"},
      {u"*a", "target of repeat operator is not specified"},
      {u"a\\", "end pattern at escape"},
  };
  for (const auto& c : cases) {
    SearchEngine engine;
    engine.Init(false, false, nullptr);
    std::string error;
    SetLastError(0);
    EXPECT_FALSE(engine.Prepare(c.pattern, true, error));
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_FALSE(engine.SearchForward("abc", 0, false));
  }
}

TEST_F(SearchEngineTest, RubySyntax) {
  // Ruby's line anchors and its (?i) group option.
  SearchEngine& anchors = Compile(u"^two$");
  ASSERT_TRUE(anchors.SearchForward("one\ntwo\nthree", 0, false));
  EXPECT_EQ(anchors.MatchStart(), 4);
  SearchEngine& inline_option = Compile(u"(?i)ONE");
  EXPECT_TRUE(inline_option.SearchForward("one", 0, false));
}

TEST_F(SearchEngineTest, CloneKeepsPatternAndOptions) {
  SetACPForTesting(932);
  SearchEngine engine;
  engine.Init(true, true, nullptr);
  std::string error;
  ASSERT_TRUE(engine.Prepare(u"\u8868x", false, error));
  std::unique_ptr<SearchEngine> copy = engine.Clone();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsIncludeEncrypted());
  EXPECT_TRUE(copy->IsFindToFileName());
  EXPECT_FALSE(copy->IsCaseSensitive());
  EXPECT_EQ(copy->Pattern(), engine.Pattern());
  ASSERT_TRUE(copy->SearchForward("a\x95\x5CX", 0, false));
  EXPECT_EQ(copy->MatchStart(), 1);
  EXPECT_EQ(copy->MatchEnd(), 4);

  SearchEngine unprepared;
  EXPECT_FALSE(unprepared.Clone());
}

class SearchNoteTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
  }
  std::unique_ptr<MemoNote> Note(const std::u16string& relative) {
    std::unique_ptr<MemoNote> note;
    EXPECT_TRUE(MemoNoteFactory(u"", relative, note));
    return note;
  }
  SearchNoteResult Search(const std::u16string& relative, std::u16string_view pattern,
                          bool fileName) {
    SearchEngine engine;
    engine.Init(false, fileName, nullptr);
    std::string error;
    EXPECT_TRUE(engine.Prepare(pattern, true, error)) << error;
    std::unique_ptr<MemoNote> note = Note(relative);
    return note ? engine.SearchNote(*note) : kNoteUnreadable;
  }
};

TEST_F(SearchNoteTest, FileNameOrText) {
  WriteHostFile("Work/a.b.txt", "shopping list\r\nmilk\r\n");
  const struct {
    std::u16string pattern;
    bool fileName;
    SearchNoteResult expected;
  } cases[] = {
      {u"^a\\.b$", true, kNoteMatched},  // the name without its extension
      {u"txt", true, kNoteNotMatched},  {u"Work", true, kNoteNotMatched},  // no folders
      {u"milk", true, kNoteNotMatched},                                    // not the text
      {u"milk", false, kNoteMatched},   {u"a\\.b", false, kNoteNotMatched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "file name " << c.fileName);
    EXPECT_EQ(Search(u"Work\\a.b.txt", c.pattern, c.fileName), c.expected);
  }
}

// What it must show: a pattern the library gives up on is an error with
// its own code in every form of search (forward, backward, a note), never a
// mismatch; a cancel flag ends a search inside a note that would otherwise
// run on; a plain search is not disturbed by either.
TEST_F(SearchNoteTest, GivingUpIsAnErrorNeverAMismatch) {
  for (const RunawayPattern& c : RunawayPatterns()) {
    SCOPED_TRACE(c.name);
    WriteHostFile("runaway.txt", c.note);
    SearchEngine engine;
    engine.Init(false, false, nullptr);
    std::string error;
    ASSERT_TRUE(engine.Prepare(c.pattern, true, error)) << error;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(engine.FindForward(c.note, 0, false), MatchStatus::kTooComplex);
    EXPECT_EQ(GetLastError(), kErrorPatternTooComplex);
    // Backward from before the line that would match, down to the run.
    EXPECT_EQ(engine.FindBackward(c.note, static_cast<int>(c.note.find('!')), false),
              MatchStatus::kTooComplex);
    std::unique_ptr<MemoNote> note = Note(u"runaway.txt");
    ASSERT_TRUE(note);
    EXPECT_EQ(engine.SearchNote(*note), kNoteTooComplex);
    EXPECT_EQ(GetLastError(), kErrorPatternTooComplex);
  }
}

TEST_F(SearchEngineTest, CancelFlagEndsASearchInsideTheText) {
  // Every start position runs to the end of the text: far more work than a
  // text is allowed, so only the flag can end it with kCancelled.
  const std::string text(4 << 20, 'a');
  SearchEngine& engine = Compile(u"a.*z");
  std::atomic<bool> cancel{false};
  engine.SetCancelFlag(&cancel);
  MatchStatus status = MatchStatus::kMatched;
  std::thread search([&] { status = engine.FindForward(text, 0, false); });
  cancel = true;
  search.join();
  EXPECT_EQ(status, MatchStatus::kCancelled);

  // Backward, and with the flag already set.
  EXPECT_EQ(engine.FindBackward(text, static_cast<int>(text.size()), false),
            MatchStatus::kCancelled);
  // Cleared, an ordinary search runs as ever.
  cancel = false;
  EXPECT_EQ(engine.FindForward("xaz", 0, false), MatchStatus::kMatched);
  engine.SetCancelFlag(nullptr);
  EXPECT_EQ(engine.FindForward("xaaa", 0, false), MatchStatus::kNotMatched);
}

TEST_F(SearchEngineTest, LongScanWithoutBacktrackingIsCutOff) {
  // a.*z backtracks nowhere but rescans the rest of the text from each of
  // its start positions: no retry limit stops it, the time allowed does.
  const std::string text(2 << 20, 'a');
  SearchEngine& engine = Compile(u"a.*z");
  EXPECT_EQ(engine.FindForward(text, 0, false), MatchStatus::kTooComplex);
  EXPECT_EQ(GetLastError(), kErrorPatternTooComplex);
}

TEST_F(SearchNoteTest, VanishedNoteIsUnreadable) {
  EXPECT_EQ(Search(u"gone.txt", u"x", false), kNoteUnreadable);
  // By file name the missing file does not matter.
  EXPECT_EQ(Search(u"gone.txt", u"gone", true), kNoteMatched);
}

}  // namespace

namespace {

// The yes-or-no note search turns texts down early when they lack every
// literal the pattern must begin with; it must never change an answer.
TEST_F(SearchEngineTest, QuickRejectionNeverChangesTheAnswer) {
  const std::u16string patterns[] = {
      u"zeppelin|dirigible",
      u"ab*c",
      u"x?yz",
      u"a{2}b",
      u"^abc",
      u"abc$",
      u"a\\|b",
      u"[|]ab",
      u"(a|b)c",
      u"(?i)AB",
      u"a|",
      u"ab|.c",
      u"\u8868|q",
      u"q\u8868*r",
      u"\\\\",
      u"ab+",
  };
  const std::u16string texts[] = {
      u"",
      u"zeppelin",
      u"a dirigible",
      u"ac",
      u"abbbc",
      u"yz",
      u"aab",
      u"xabc",
      u"abc\nz",
      u"a|b",
      u"|ab",
      u"bc",
      u"AB",
      u"ZC",
      u"\u8868",
      u"qr",
      u"q\u8868\u8868r",
      u"\\",
      u"x\u8868\\",
      u"ab",
  };
  for (UINT page : {65001u, 932u}) {
    SetACPForTesting(page);
    for (bool caseSensitive : {true, false}) {
      for (const std::u16string& pattern : patterns) {
        SearchEngine& engine = Compile(pattern, caseSensitive);
        for (const std::u16string& wide : texts) {
          std::string text;
          ASSERT_TRUE(WideToMultiByte(CP_ACP, wide, text));
          SCOPED_TRACE(testing::Message()
                       << "page " << page << " case " << caseSensitive << " pattern "
                       << ToUtf8(pattern) << " text " << ToUtf8(wide));
          const bool full = engine.SearchForward(text, 0, false);
          EXPECT_EQ(engine.SearchText(text), full ? kNoteMatched : kNoteNotMatched);
        }
      }
    }
  }
}

}  // namespace
