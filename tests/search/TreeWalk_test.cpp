// The tree walk: folder-listing order both ways, the start node searched or
// passed over, a start node that is gone, cancelling, and notes that cannot
// be read on the way.
#include "search/TreeWalk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/SearchErrors.h"
#include "settings/Property.h"
#include "support/RunawayPatterns.h"
#include "support/TestSupport.h"

namespace {

class TreeWalkTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    // Folders before notes at each level, names without regard to case.
    WriteHostFile("b2.txt", "hit\r\n");
    WriteHostFile("B1.txt", "hit\r\n");
    WriteHostFile("Alpha/a.txt", "hit\r\n");
    WriteHostFile("Alpha/Sub/s.txt", "hit\r\n");
    WriteHostFile("Alpha/Sub/s.txt.tdt", "hit\r\n");
    WriteHostFile("beta/c.txt", "miss\r\n");
    WriteHostFile("beta/readme.doc", "hit\r\n");
    engine_.Init(false, false, &passwords_);
    passwords_.Init(nullptr);
  }

  void Compile(std::u16string_view pattern) {
    std::string error;
    ASSERT_TRUE(engine_.Prepare(pattern, true, error)) << error;
  }

  TreeWalkOutcome Walk(const std::u16string& start, bool forward, bool skipFirst,
                       const std::atomic<bool>* cancel = nullptr) {
    TreeWalkRequest request;
    request.engine = &engine_;
    request.forward = forward;
    request.skipFirst = skipFirst;
    request.rootFolder = dir;
    request.startPath = dir + u"\\" + start;
    request.cancel = cancel;
    return WalkTree(request);
  }

  // Find, then Find next until "not found": the notes in the order found.
  std::vector<std::string> FindAll(bool forward) {
    std::vector<std::string> found;
    TreeWalkOutcome outcome = Walk(u"", forward, false);
    while (outcome.result == WalkResult::kFound && found.size() < 20) {
      found.push_back(ToUtf8(outcome.reachedPath));
      outcome = Walk(outcome.reachedPath, forward, true);
    }
    EXPECT_EQ(outcome.result, WalkResult::kNotFound);
    return found;
  }

  PasswordManager passwords_;
  SearchEngine engine_;
};

TEST_F(TreeWalkTest, ListingOrderForwardAndExactReverseBackward) {
  Compile(u"hit");
  const std::vector<std::string> forward = {"Alpha\\Sub\\s.txt", "Alpha\\a.txt", "B1.txt",
                                            "b2.txt"};
  EXPECT_EQ(FindAll(true), forward);
  const std::vector<std::string> backward(forward.rbegin(), forward.rend());
  EXPECT_EQ(FindAll(false), backward);
}

TEST_F(TreeWalkTest, NothingMatchesVisitsEveryNoteOnce) {
  Compile(u"nowhere");
  TreeWalkOutcome outcome = Walk(u"", true, false);
  EXPECT_EQ(outcome.result, WalkResult::kNotFound);
  EXPECT_EQ(outcome.notesSearched, 5u);  // no ".tdt", no ".doc"
}

TEST_F(TreeWalkTest, StartNode) {
  Compile(u"hit");
  const struct {
    std::u16string start;
    bool forward;
    bool skipFirst;
    WalkResult result;
    std::string reached;
  } cases[] = {
      // The selected note is searched itself, or passed over.
      {u"B1.txt", true, false, WalkResult::kFound, "B1.txt"},
      {u"B1.txt", true, true, WalkResult::kFound, "b2.txt"},
      {u"B1.txt", false, true, WalkResult::kFound, "Alpha\\a.txt"},
      // A folder: its notes, then what follows it; no wrap-around.
      {u"beta\\", true, false, WalkResult::kFound, "B1.txt"},
      {u"Alpha\\Sub\\", false, false, WalkResult::kFound, "Alpha\\Sub\\s.txt"},
      {u"b2.txt", true, true, WalkResult::kNotFound, ""},
      {u"Alpha\\Sub\\s.txt", false, true, WalkResult::kNotFound, ""},
      // Gone, or differing in case: the search fails.
      {u"gone.txt", true, false, WalkResult::kError, ""},
      {u"b1.txt", true, false, WalkResult::kError, ""},
      {u"Gone\\x.txt", true, false, WalkResult::kError, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.start));
    TreeWalkOutcome outcome = Walk(c.start, c.forward, c.skipFirst);
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == WalkResult::kFound) {
      EXPECT_EQ(ToUtf8(outcome.reachedPath), c.reached);
    }
    if (c.result == WalkResult::kError) {
      EXPECT_NE(outcome.error, ERROR_SUCCESS);
    }
  }
}

TEST_F(TreeWalkTest, StartOutsideTheRootFails) {
  Compile(u"hit");
  TreeWalkRequest request;
  request.engine = &engine_;
  request.rootFolder = dir;
  request.startPath = u"\\elsewhere\\a.txt";
  EXPECT_EQ(WalkTree(request).result, WalkResult::kError);
}

TEST_F(TreeWalkTest, CancelFlagStopsBeforeTheNextEntry) {
  Compile(u"hit");
  std::atomic<bool> cancel{true};
  TreeWalkOutcome outcome = Walk(u"B1.txt", true, false, &cancel);
  EXPECT_EQ(outcome.result, WalkResult::kCancelled);
  EXPECT_EQ(outcome.notesSearched, 0u);
}

TEST_F(TreeWalkTest, CancelReachesInsideALongNote) {
  // The search of this note alone would run far past what a note is
  // allowed; the flag, set as the walk reaches it, ends the walk there.
  WriteHostFile("Alpha/big.txt", std::string(4 << 20, 'a'));
  Compile(u"a.*z");
  std::atomic<bool> cancel{false};
  SetTreeWalkNoteHookForTesting([&cancel](std::u16string_view path) {
    if (path.ends_with(u"big.txt")) cancel = true;
  });
  TreeWalkOutcome outcome = Walk(u"", true, false, &cancel);
  SetTreeWalkNoteHookForTesting(nullptr);
  EXPECT_EQ(outcome.result, WalkResult::kCancelled);
  EXPECT_EQ(ToUtf8(outcome.reachedPath), "Alpha\\big.txt");
  EXPECT_EQ(engine_.CancelFlag(), nullptr);  // the walk's flag is not left behind
}

TEST_F(TreeWalkTest, PatternGivenUpOnStopsTheWalkAtThatNote) {
  const RunawayPattern c = RunawayPatterns().front();
  WriteHostFile("Alpha/a.txt", c.note);
  Compile(c.pattern);
  TreeWalkOutcome outcome = Walk(u"", true, false);
  EXPECT_EQ(outcome.result, WalkResult::kError);
  EXPECT_EQ(ToUtf8(outcome.reachedPath), "Alpha\\a.txt");
  EXPECT_EQ(outcome.error, kErrorPatternTooComplex);
}

TEST_F(TreeWalkTest, VanishedNoteStopsTheWalkThere) {
  Compile(u"nowhere");
  // Listed, but its file is gone by the time it is read.
  ASSERT_EQ(symlink((hostDir + "/missing-target").c_str(), (hostDir + "/Alpha/ghost.txt").c_str()),
            0);
  TreeWalkOutcome outcome = Walk(u"", true, false);
  EXPECT_EQ(outcome.result, WalkResult::kError);
  EXPECT_EQ(ToUtf8(outcome.reachedPath), "Alpha\\ghost.txt");
  EXPECT_EQ(outcome.error, ERROR_FILE_NOT_FOUND);
}

TEST_F(TreeWalkTest, EncryptedNotes) {
  CryptManager crypt;
  ASSERT_TRUE(crypt.Init("pw", 2));
  ASSERT_TRUE(crypt.EncryptAndStore("secret hit", 10, dir + u"\\beta\\z.chi"));
  Compile(u"secret");

  // Passed over without asking when encrypted notes are not included.
  int asked = 0;
  passwords_.SetPrompt([&asked](bool, SecureText& password) {
    ++asked;
    password.assign(u"pw", 2);
    return IDOK;
  });
  EXPECT_EQ(Walk(u"", true, false).result, WalkResult::kNotFound);
  EXPECT_EQ(asked, 0);

  engine_.Init(true, false, &passwords_);
  TreeWalkOutcome outcome = Walk(u"", true, false);
  EXPECT_EQ(outcome.result, WalkResult::kFound);
  EXPECT_EQ(ToUtf8(outcome.reachedPath), "beta\\z.chi");
  EXPECT_EQ(asked, 1);

  // A refused prompt ends the walk at that note.
  passwords_.ForgetPassword();
  passwords_.SetPrompt([](bool, SecureText&) { return IDCANCEL; });
  outcome = Walk(u"", true, false);
  EXPECT_EQ(outcome.result, WalkResult::kError);
  EXPECT_EQ(ToUtf8(outcome.reachedPath), "beta\\z.chi");
}

}  // namespace
