// The tree walk with its notes read and matched by a pool of workers gives
// exactly what the single-threaded walk gives: the same notes in the same
// order, forward and backward, with encrypted notes (the password held, or
// asked for once in walk order), notes that cannot be read, a wrong
// password on the way, and Cancel. Not timed: what is compared is the
// sequence of answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/TreeWalk.h"
#include "settings/Property.h"
#include "support/TestSupport.h"

namespace {

struct Step {
  WalkResult result;
  std::string reached;
  DWORD error;
  unsigned long searched;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << static_cast<int>(s.result) << " " << s.reached << " " << s.error << " "
            << s.searched;
}

// 0 is one worker per core; the others are fixed pool sizes.
class ParallelTreeWalkTest : public TempDirTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    CryptManager crypt;
    ASSERT_TRUE(crypt.Init("pw", 2));
    CryptManager other;
    ASSERT_TRUE(other.Init("other", 5));
    // Three levels, names in mixed case, about one note in six matching;
    // every eleventh note encrypted.
    int n = 0;
    for (const char* top : {"b", "A", "c"}) {
      MakeHostDir(top);
      for (const char* mid : {"x", "Y", "z"}) {
        MakeHostDir(std::string(top) + "/" + mid);
        for (int k = 0; k < 9; ++k, ++n) {
          char name[64];
          std::snprintf(name, sizeof name, "%s/%s/%c%02d", top, mid, k % 2 ? 'N' : 'n', n);
          const std::string text = "note " + std::to_string(n) + (n % 6 == 0 ? " needle" : "");
          if (n % 11 == 0) {
            ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(),
                                              dir + u"\\" + FromUtf8(std::string(name) + ".chi")));
          } else {
            WriteHostFile(std::string(name) + ".txt", text);
          }
        }
      }
      WriteHostFile(std::string(top) + "/top.txt", "needle at the top");
    }
    WriteHostFile("root.txt", "needle");
    // Encrypted under another password: the walk stops there with a wrong
    // password (and forgets the one held).
    ASSERT_TRUE(other.EncryptAndStore("needle", 6, dir + u"\\c\\Y\\wrong.chi"));
    // Listed, but cannot be read.
    ASSERT_EQ(symlink((hostDir + "/nowhere").c_str(), (hostDir + "/A/z/gone.txt").c_str()), 0);
    passwords_.Init(nullptr);
    passwords_.SetPrompt([this](bool, SecureText& password) {
      ++prompts_;
      password.assign(u"pw", 2);
      return IDOK;
    });
  }

  void Prepare(bool includeEncrypted) {
    engine_.Init(includeEncrypted, false, &passwords_);
    std::string error;
    ASSERT_TRUE(engine_.Prepare(u"needle", true, error)) << error;
  }

  TreeWalkOutcome Walk(const std::u16string& start, bool forward, bool skipFirst, bool single,
                       const std::atomic<bool>* cancel = nullptr) {
    TreeWalkRequest request;
    request.engine = &engine_;
    request.forward = forward;
    request.skipFirst = skipFirst;
    request.rootFolder = dir;
    request.startPath = dir + u"\\" + start;
    request.cancel = cancel;
    request.singleThreaded = single;
    request.workers = GetParam();
    return WalkTree(request);
  }

  // Find, then Find next from each note reached (also past a failure, as
  // the program does) until "not found": every answer in order.
  std::vector<Step> FindAll(bool forward, bool single) {
    std::vector<Step> steps;
    std::u16string start;
    bool skip = false;
    for (int i = 0; i < 200; ++i) {
      TreeWalkOutcome outcome = Walk(start, forward, skip, single);
      steps.push_back(
          {outcome.result, ToUtf8(outcome.reachedPath), outcome.error, outcome.notesSearched});
      if (outcome.result != WalkResult::kFound && outcome.result != WalkResult::kError) break;
      start = outcome.reachedPath;
      skip = true;
    }
    return steps;
  }

  PasswordManager passwords_;
  SearchEngine engine_;
  int prompts_ = 0;
};

TEST_P(ParallelTreeWalkTest, SameAnswersInTheSameOrderAsOneThread) {
  const struct {
    const char* name;
    bool includeEncrypted;
    bool passwordHeld;
  } cases[] = {
      {"plain notes only", false, false},
      {"encrypted, password held", true, true},
      {"encrypted, password asked for", true, false},
  };
  for (const auto& c : cases) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (forward ? " forward" : " backward"));
      Prepare(c.includeEncrypted);
      auto start = [&] {
        passwords_.ForgetPassword();
        prompts_ = 0;
        if (c.passwordHeld) {
          bool cancelled = false;
          passwords_.SetPrompt([](bool, SecureText& p) {
            p.assign(u"pw", 2);
            return IDOK;
          });
          SecureBytes got;
          ASSERT_TRUE(passwords_.GetPassword(false, &cancelled, &got));
          passwords_.SetPrompt([this](bool, SecureText& p) {
            ++prompts_;
            p.assign(u"pw", 2);
            return IDOK;
          });
        }
      };
      start();
      const std::vector<Step> single = FindAll(forward, true);
      const int singlePrompts = prompts_;
      start();
      const std::vector<Step> pooled = FindAll(forward, false);
      EXPECT_EQ(pooled, single);
      EXPECT_EQ(prompts_, singlePrompts);
      // The walk meets the unreadable note, and with encrypted notes the
      // wrong password, on the way.
      bool unreadable = false, wrong = false;
      for (const Step& s : single) {
        unreadable |= s.result == WalkResult::kError && s.error == ERROR_FILE_NOT_FOUND;
        wrong |= s.result == WalkResult::kError && s.error == ERROR_INVALID_PASSWORD;
      }
      EXPECT_TRUE(unreadable);
      EXPECT_EQ(wrong, c.includeEncrypted);
      EXPECT_GT(single.size(), 15u);
    }
  }
}

// With the prompt asked again after a wrong password (as the program's
// dialog is), every note asked for gets a wrong answer first and the right
// one next: the walk goes on at that note instead of ending there, finds the
// match inside the note under the other password, and gives the same
// answers in the same order as one thread, every prompt on the walking
// thread. Wrong answers and a Cancel at the note under the other password
// end the walk there as a Cancel at the first request does.
TEST_P(ParallelTreeWalkTest, WrongPasswordAskedAgainAtTheNote) {
  const std::thread::id walker = std::this_thread::get_id();
  std::map<std::u16string, int> asked;  // per note asked for
  bool cancelAtWrong = false;
  bool otherThread = false;
  bool toldWrong = true;
  passwords_.SetAskAgainWhenWrong(true);
  passwords_.SetPrompt([&](bool, SecureText& password) {
    ++prompts_;
    otherThread |= std::this_thread::get_id() != walker;
    const std::u16string subject(PasswordSubject::Current());
    const int n = asked[subject]++;
    // Each request after the first for a note follows a wrong password.
    if (n > 0) toldWrong &= passwords_.WasRefused();
    const bool other = subject == u"c\\Y\\wrong.chi";
    if (other && cancelAtWrong && n == 2) return IDCANCEL;
    const std::u16string_view typed = n == 0 || (other && cancelAtWrong) ? u"nope"
                                      : other                            ? u"other"
                                                                         : u"pw";
    password.assign(typed.data(), typed.size());
    return IDOK;
  });
  Prepare(true);
  for (bool cancel : {false, true}) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(testing::Message() << (cancel ? "Cancel" : "right password")
                                      << (forward ? " forward" : " backward"));
      cancelAtWrong = cancel;
      std::vector<Step> runs[2];
      int prompts[2] = {0, 0};
      for (bool single : {true, false}) {
        passwords_.ForgetPassword();
        asked.clear();
        prompts_ = 0;
        runs[single] = FindAll(forward, single);
        prompts[single] = prompts_;
      }
      EXPECT_EQ(runs[false], runs[true]);
      EXPECT_EQ(prompts[false], prompts[true]);
      EXPECT_FALSE(otherThread);
      EXPECT_TRUE(toldWrong);
      const std::vector<Step>& steps = runs[true];
      bool reachedOther = false, stoppedForPassword = false;
      for (const Step& s : steps) {
        if (s.reached == "c\\Y\\wrong.chi") {
          reachedOther = true;
          EXPECT_EQ(s.result, cancel ? WalkResult::kError : WalkResult::kFound);
          if (cancel) {
            EXPECT_EQ(s.error, static_cast<DWORD>(ERROR_CANCELLED));
          }
        }
        stoppedForPassword |= s.result == WalkResult::kError && s.error == ERROR_INVALID_PASSWORD;
      }
      EXPECT_TRUE(reachedOther);
      EXPECT_FALSE(stoppedForPassword);
      EXPECT_EQ(asked[u"c\\Y\\wrong.chi"], cancel ? 3 : 2);
      EXPECT_GT(steps.size(), 15u);
    }
  }
}

// Folders are listed ahead of the walk while it goes: many folders side by
// side (more than are ever listed ahead at once), some empty, and a branch
// four levels deep with a folder and a note at every level. The walk meets
// the notes in the same order as one thread does, forward and backward.
TEST_P(ParallelTreeWalkTest, FoldersListedAheadKeepTheWalkOrder) {
  for (int i = 0; i < 70; ++i) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "w/f%02d", i);
    MakeHostDir(folder);
    if (i % 7 == 3) continue;  // some are empty
    WriteHostFile(std::string(folder) + "/a.txt", i % 5 == 0 ? "needle" : "hay");
    WriteHostFile(std::string(folder) + "/b.txt", "hay");
  }
  std::string deep = "w/f12";
  for (int level = 0; level < 4; ++level) {
    deep += "/" + std::string(20, static_cast<char>('p' + level));
    MakeHostDir(deep);
    WriteHostFile(deep + "/n.txt", "needle");
    MakeHostDir(deep + "/empty");
  }
  Prepare(false);
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    const std::vector<Step> single = FindAll(forward, true);
    EXPECT_EQ(FindAll(forward, false), single);
    int deepFound = 0;
    for (const Step& s : single)
      deepFound += s.result == WalkResult::kFound && s.reached.ends_with("\\n.txt");
    EXPECT_EQ(deepFound, 4);
  }
}

// Cancel while the workers read: the walk ends cancelled at a note it
// reached, no later than where the workers stopped, and the workers stop
// long before the tree's end.
//
// Cancel comes at the fifth note read, but not before the first note in walk
// order has been begun: the workers read in no fixed order, and on a busy
// machine a worker holding later notes can read five of them before the one
// holding the first has begun any. A walk cancelled then rightly reaches no
// note at all, which is not what this test looks at.
TEST_P(ParallelTreeWalkTest, CancelStopsTheWorkersPromptly) {
  Prepare(false);
  std::string error;
  ASSERT_TRUE(engine_.Prepare(u"not in any note", true, error));
  std::atomic<bool> cancel{false};
  std::atomic<int> read{0};
  std::atomic<bool> firstBegun{false};
  static constexpr std::u16string_view kFirstInWalkOrder = u"\\A\\x\\n27.txt";
  SetTreeWalkNoteHookForTesting([&](std::u16string_view path) {
    const int n = ++read;
    if (path.ends_with(kFirstInWalkOrder)) firstBegun = true;
    if (n >= 5 && firstBegun) cancel = true;
  });
  TreeWalkOutcome outcome = Walk(u"", true, false, false, &cancel);
  SetTreeWalkNoteHookForTesting(nullptr);
  EXPECT_EQ(outcome.result, WalkResult::kCancelled);
  EXPECT_LE(outcome.notesSearched, static_cast<unsigned long>(read.load()));
  // Each worker finishes at most the note in hand after the flag is set.
  EXPECT_LT(read.load(), 5 + 64);
  EXPECT_FALSE(outcome.reachedPath.empty());
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelTreeWalkTest, ::testing::Values(0u, 1u, 2u, 3u, 8u));

}  // namespace
