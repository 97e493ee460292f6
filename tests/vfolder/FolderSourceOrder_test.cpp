// A source run whose folders are listed ahead of it by helper threads gives
// the notes in the order of the one-thread walk (each folder in its own
// listing order, a subfolder where the listing meets it): through deep
// chains and wide folders (more folders than are listed ahead), empty
// folders, with and without a stage that reads the file facts, and up to a
// Cancel half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "ChainBuilder.h"
#include "foundation/Strings.h"
#include "settings/Property.h"
#include "support/TestSupport.h"
#include "vfolder/VFAgeFilter.h"

namespace {

namespace fs = std::filesystem;

class FolderSourceOrderTest : public TempDirTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    VFFolderSource::SetRootFolderForTesting(dir);
    WriteHostFile("Tree/top.txt", "x");
    // Wide: more subfolders than are listed ahead, some empty, some with a
    // level below.
    for (int f = 0; f < 70; ++f) {
      const std::string folder = "Tree/wide/w" + std::to_string(f);
      MakeHostDir(folder);
      for (int n = 0; n < f % 4; ++n) WriteHostFile(folder + "/n" + std::to_string(n) + ".txt", "x");
      if (f % 9 == 0) WriteHostFile(folder + "/below/deeper/d.txt", "x");
    }
    // Deep: a chain of folders, a note on every level.
    std::string deep = "Tree/deep";
    for (int level = 0; level < 40; ++level) {
      deep += "/l" + std::to_string(level);
      WriteHostFile(deep + "/at" + std::to_string(level) + ".txt", "x");
    }
    // Not notes: left out either way.
    WriteHostFile("Tree/wide/w3/view.txt.tdt", "x");
    WriteHostFile("Tree/wide/w3/readme.doc", "x");
  }
  void TearDown() override {
    VFFolderSource::SetRootFolderForTesting(u"");
    TempDirTest::TearDown();
  }

  // The notes below `relative` in the one-thread walk's order, as the note
  // paths the items carry.
  void Walk(const std::string& relative, std::vector<std::string>& notes) const {
    for (const fs::directory_entry& entry : fs::directory_iterator(hostDir + "/" + relative)) {
      const std::string name = relative + "/" + entry.path().filename().string();
      if (entry.is_directory()) {
        Walk(name, notes);
      } else if (name.ends_with(".txt")) {
        std::string path = "\\" + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        notes.push_back(path);
      }
    }
  }

  // Runs source("Tree") [-> age filter] -> collector with `threads` listing
  // helpers; the note paths handed on, in order. Cancelled once
  // `cancelAfter` notes have come.
  bool Run(unsigned threads, bool facts, std::vector<std::string>* paths, DWORD* error,
           std::size_t cancelAfter = SIZE_MAX) {
    std::vector<VFStream*> stages;
    if (facts) {
      auto* age = new VFAgeFilter;
      age->Init(100000, true);
      stages.push_back(age);
    }
    VFDefinition chain = MakeChainDefinition(u"Tree", false, stages);
    auto& source = static_cast<VFFolderSource&>(*chain.head);
    source.SetListingThreads(threads);
    std::atomic<bool> cancel{false};
    source.SetCancelFlag(&cancel);
    // The first note waits until helpers have listed folders ahead of the
    // walk (a bounded wait), so that their listings are the ones used.
    const std::thread::id walker = std::this_thread::get_id();
    std::atomic<int> listedAhead{0};
    source.SetListingHookForTesting([&](std::u16string_view) {
      if (std::this_thread::get_id() != walker) ++listedAhead;
    });
    paths->clear();
    chain.collector->SetConsumer([&](VFNoteItem& item) {
      if (paths->empty() && threads > 0) {
        for (int i = 0; i < 5000 && listedAhead < 10; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(listedAhead, 10);
      }
      paths->push_back(ToUtf8(item.note->GetMemoPath()));
      if (paths->size() == cancelAfter) cancel = true;
      return true;
    });
    const bool ok = source.Reset() && source.Run() && source.Finish();
    *error = ok ? ERROR_SUCCESS : GetLastError();
    return ok;
  }
};

TEST_P(FolderSourceOrderTest, NotesComeInTheOneThreadWalksOrder) {
  std::vector<std::string> expected;
  Walk("Tree", expected);
  ASSERT_GT(expected.size(), 150u);
  for (bool facts : {false, true}) {
    SCOPED_TRACE(facts ? "with file facts" : "without file facts");
    std::vector<std::string> paths;
    DWORD error = 0;
    ASSERT_TRUE(Run(GetParam(), facts, &paths, &error)) << error;
    EXPECT_EQ(paths, expected);
  }
}

TEST_P(FolderSourceOrderTest, CancelHalfWayEndsTheRunAfterABeginningOfTheWalk) {
  std::vector<std::string> expected;
  Walk("Tree", expected);
  std::vector<std::string> paths;
  DWORD error = 0;
  EXPECT_FALSE(Run(GetParam(), false, &paths, &error, 60));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_CANCELLED));
  // No stage holds notes back: the walk stops at the next entry.
  ASSERT_EQ(paths.size(), 60u);
  EXPECT_TRUE(std::equal(paths.begin(), paths.end(), expected.begin()));
}

INSTANTIATE_TEST_SUITE_P(ListingThreads, FolderSourceOrderTest, ::testing::Values(0u, 1u, 2u, 5u));

}  // namespace
