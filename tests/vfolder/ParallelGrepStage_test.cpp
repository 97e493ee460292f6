// The grep stage of a virtual folder with its notes read by a pool of
// workers passes on the same items in the same order as one thread reading
// note after note, asks for the password as often, and fails a run at an
// unreadable note with the same error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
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

  // Runs source -> grep -> collector; the collected titles in order.
  bool Run(unsigned workers, bool encrypted, bool invert, std::vector<std::string>* titles,
           DWORD* error) {
    auto* grep = new VFPatternFilter;
    EXPECT_TRUE(grep->Init(u"meeting", false, encrypted, false, invert, &passwords_));
    grep->SetSearchThreads(workers);
    VFDefinition chain = MakeChainDefinition(u"Work", encrypted, {grep});
    auto& source = static_cast<VFFolderSource&>(*chain.head);
    passwords_.ForgetPassword();
    prompts_ = 0;
    const bool ok = source.Reset() && source.Run() && source.Finish();
    *error = ok ? ERROR_SUCCESS : GetLastError();
    titles->clear();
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

INSTANTIATE_TEST_SUITE_P(Workers, ParallelGrepStageTest, ::testing::Values(0u, 1u, 2u, 8u));

}  // namespace
