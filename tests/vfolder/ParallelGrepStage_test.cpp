// The grep stage of a virtual folder with its notes read by a pool of
// workers passes on the same items in the same order as one thread reading
// note after note, asks for the password as often, and fails a run at an
// unreadable note with the same error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ChainBuilder.h"
#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "search/NoteSearchPool.h"
#include "settings/Property.h"
#include "support/TestSupport.h"
#include "vfolder/VFPatternFilter.h"

namespace {

class ParallelGrepStageTest : public TempDirTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    VFFolderSource::SetRootFolderForTesting(dir);
    CryptManager crypt;
    ASSERT_TRUE(crypt.Init("pw", 2));
    for (int f = 0; f < 6; ++f) {
      const std::string folder = "Work/f" + std::to_string(f);
      MakeHostDir(folder);
      for (int n = 0; n < 40; ++n) {
        const std::string name = folder + "/n" + std::to_string(n);
        const std::string text = (n + f) % 5 == 0 ? "a meeting" : "nothing";
        if (n % 9 == 4) {
          ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(),
                                            dir + u"\\" + FromUtf8(name + ".chi")));
        } else {
          WriteHostFile(name + ".txt", text);
        }
      }
    }
    passwords_.Init(nullptr);
    passwords_.SetPrompt([this](bool, SecureText& password) {
      ++prompts_;
      password.assign(u"pw", 2);
      return IDOK;
    });
  }
  void TearDown() override {
    VFFolderSource::SetRootFolderForTesting(u"");
    TempDirTest::TearDown();
  }

  // Runs source -> grep -> collector; the collected titles in order. With
  // `streamed` the collector hands each item on as it arrives instead of
  // keeping it, and the titles are those handed on; `cancelAfter` items
  // handed on, the run is cancelled.
  bool Run(unsigned workers, bool encrypted, bool invert, std::vector<std::string>* titles,
           DWORD* error, bool streamed = false, std::size_t cancelAfter = SIZE_MAX) {
    auto* grep = new VFPatternFilter;
    EXPECT_TRUE(grep->Init(u"meeting", false, encrypted, false, invert, &passwords_));
    grep->SetSearchThreads(workers);
    VFDefinition chain = MakeChainDefinition(u"Work", encrypted, {grep});
    auto& source = static_cast<VFFolderSource&>(*chain.head);
    std::atomic<bool> cancel{false};
    source.SetCancelFlag(&cancel);
    passwords_.ForgetPassword();
    prompts_ = 0;
    titles->clear();
    if (streamed) {
      chain.collector->SetConsumer([&](VFNoteItem& item) {
        EXPECT_TRUE(item.note);
        titles->push_back(ToUtf8(item.title));
        if (titles->size() == cancelAfter) cancel = true;
        return true;
      });
    }
    const bool ok = source.Reset() && source.Run() && source.Finish();
    *error = ok ? ERROR_SUCCESS : GetLastError();
    source.SetCancelFlag(nullptr);
    EXPECT_TRUE(!streamed || chain.collector->Count() == 0);  // nothing kept
    for (const VFNoteItemPtr& item : chain.collector->Items()) {
      titles->push_back(ToUtf8(item->title));
      EXPECT_TRUE(item->note);  // each item keeps its note
    }
    return ok;
  }

  PasswordManager passwords_;
  int prompts_ = 0;
};

TEST_P(ParallelGrepStageTest, SameItemsInTheSameOrderAsOneThread) {
  for (bool encrypted : {false, true}) {
    for (bool invert : {false, true}) {
      SCOPED_TRACE(testing::Message() << "encrypted " << encrypted << " invert " << invert);
      std::vector<std::string> single, pooled;
      DWORD singleError = 0, pooledError = 0;
      ASSERT_TRUE(Run(NoteSearchPool::kNoWorkers, encrypted, invert, &single, &singleError));
      const int singlePrompts = prompts_;
      ASSERT_TRUE(Run(GetParam(), encrypted, invert, &pooled, &pooledError));
      EXPECT_EQ(pooled, single);
      EXPECT_EQ(prompts_, singlePrompts);
      EXPECT_EQ(singlePrompts, encrypted ? 1 : 0);
      EXPECT_GT(single.size(), 20u);
    }
  }
}

// With the prompt asked again after a wrong password (as the program's
// dialog is), a wrong answer at the first encrypted note is followed by a
// second request for that note, and the right answer then gives the run
// the right password gives at once, in the same order with or without
// workers, every prompt on the running thread.
TEST_P(ParallelGrepStageTest, WrongPasswordAskedAgain) {
  std::vector<std::string> expected;
  DWORD error = 0;
  ASSERT_TRUE(Run(NoteSearchPool::kNoWorkers, true, false, &expected, &error));
  const std::thread::id runner = std::this_thread::get_id();
  bool otherThread = false;
  passwords_.SetAskAgainWhenWrong(true);
  passwords_.SetPrompt([&](bool, SecureText& password) {
    otherThread |= std::this_thread::get_id() != runner;
    const std::u16string_view typed = prompts_++ == 0 ? u"nope" : u"pw";
    password.assign(typed.data(), typed.size());
    return IDOK;
  });
  for (unsigned workers : {NoteSearchPool::kNoWorkers, GetParam()}) {
    SCOPED_TRACE(testing::Message() << "workers " << workers);
    std::vector<std::string> titles;
    ASSERT_TRUE(Run(workers, true, false, &titles, &error));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(prompts_, 2);
  }
  EXPECT_FALSE(otherThread);
}

TEST_P(ParallelGrepStageTest, UnreadableNoteFailsTheRunAsWithOneThread) {
  ASSERT_EQ(symlink((hostDir + "/nowhere").c_str(), (hostDir + "/Work/f3/gone.txt").c_str()), 0);
  std::vector<std::string> single, pooled;
  DWORD singleError = 0, pooledError = 0;
  EXPECT_FALSE(Run(NoteSearchPool::kNoWorkers, false, false, &single, &singleError));
  EXPECT_FALSE(Run(GetParam(), false, false, &pooled, &pooledError));
  EXPECT_EQ(singleError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(pooledError, singleError);
  // What reached the collector before the failure is the same.
  EXPECT_EQ(pooled, single);
}

TEST_P(ParallelGrepStageTest, StreamedItemsAreTheCollectedOnesInTheSameOrder) {
  // Plain notes, encrypted ones with the password asked for, inverted, and
  // a run that fails half-way at an unreadable note: what is handed on as
  // it arrives is what one thread collects, up to the same failure.
  struct Case {
    const char* name;
    bool encrypted;
    bool invert;
    bool unreadable;
  } cases[] = {
      {"plain", false, false, false},
      {"encrypted", true, false, false},
      {"inverted", true, true, false},
      {"failing half-way", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gone = hostDir + "/Work/f3/gone.txt";
    if (c.unreadable) {
      ASSERT_EQ(symlink((hostDir + "/nowhere").c_str(), gone.c_str()), 0);
    }
    std::vector<std::string> collected, streamed;
    DWORD collectedError = 0, streamedError = 0;
    const bool collectedOk =
        Run(NoteSearchPool::kNoWorkers, c.encrypted, c.invert, &collected, &collectedError);
    const int collectedPrompts = prompts_;
    const bool streamedOk =
        Run(GetParam(), c.encrypted, c.invert, &streamed, &streamedError, true);
    EXPECT_EQ(streamedOk, !c.unreadable);
    EXPECT_EQ(streamedOk, collectedOk);
    EXPECT_EQ(streamedError, collectedError);
    EXPECT_EQ(streamed, collected);
    EXPECT_EQ(prompts_, collectedPrompts);
    EXPECT_GT(streamed.size(), 5u);
    if (c.unreadable) std::remove(gone.c_str());
  }
}

TEST_P(ParallelGrepStageTest, CancelWhileStreamingHandsOnABeginningOfTheResult) {
  std::vector<std::string> all, streamed;
  DWORD error = 0;
  ASSERT_TRUE(Run(NoteSearchPool::kNoWorkers, false, true, &all, &error));
  ASSERT_GT(all.size(), 20u);
  const bool ok = Run(GetParam(), false, true, &streamed, &error, true, 5);
  // Answers already there when Cancel comes are still handed on in order;
  // the run ends at the first note not searched, and says so.
  ASSERT_GE(streamed.size(), 5u);
  ASSERT_LE(streamed.size(), all.size());
  EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), all.begin()));
  if (streamed.size() < all.size()) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_CANCELLED));
  }
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelGrepStageTest, ::testing::Values(0u, 1u, 2u, 8u));

}  // namespace
