// The filter chain over a real temporary note tree: the source, each filter
// kind, the sorter's eight orders, copies, labels, settings dialogs and the
// reaction to notes that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ChainBuilder.h"
#include "ChainDescription.h"
#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "support/TestSupport.h"
#include "vfolder/VFStageDialogs.h"

namespace {

// Sends notes from a small temporary tree, plain and encrypted, through chains of source, filter,
// sorter and collector stages and compares the titles that arrive. A chain is built first and then
// driven through its source by Reset, Run and Finish, in that order. Stages that need only titles,
// times or sizes are also fed items made by hand, without a source. The dialog hooks, the message
// box handler and the clock are shared by the whole process, so they are put back after a test has
// replaced them.
constexpr FILETIME kEpochDelta = 116444736000000000ull;  // 1601 -> 1970 in 100 ns

// Holds the note tree, the password manager and the chain under test. Chain() replaces chain_ and
// collector_ together, because the collector belongs to the chain it ends.
class VFChainTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    passwords_.Init(nullptr);
    // Counts each request and answers with the password s.chi is stored under, or cancels when a
    // test has set refusePassword_.
    passwords_.SetPrompt([this](bool, SecureText& password) {
      ++prompts_;
      if (refusePassword_) return IDCANCEL;
      password.assign(u"pw", 2);
      return IDOK;
    });
    WriteHostFile("Work/a.txt", "meeting at ten\r\n");
    WriteHostFile("Work/b.txt", "shopping\r\n");
    WriteHostFile("Work/Sub/c.txt", "another meeting\r\n");
    // This file and readme.doc hold the search word but are not listed as notes, so either one
    // would show up as an extra title in the expected lists.
    WriteHostFile("Work/a.txt.tdt", "meeting");
    WriteHostFile("Work/readme.doc", "meeting");
    WriteHostFile("Other/o.txt", "meeting elsewhere\r\n");
    CryptManager crypt;
    EXPECT_TRUE(crypt.Init("pw", 2));
    // 14 is the length of the text. It contains "meeting", so s matches only when a stage may
    // decrypt it.
    EXPECT_TRUE(crypt.EncryptAndStore("secret meeting", 14, dir + u"\\Work\\s.chi"));
  }
  void TearDown() override {
    // The hooks outlive the fixture and may hold references to a test's local variables, so they
    // are cleared before the next test.
    SetVFStageDialogs({});
    SetMessageBoxHandler(nullptr);
    TempDirTest::TearDown();
  }

  // Builds source -> stages... -> collector and keeps the chain.
  VFFolderSource& Chain(std::u16string folder, bool includeEncrypted,
                        std::vector<VFStream*> stages = {}) {
    // Callers create the stages with new and leave them to the chain, so they must not delete them
    // or put one into two chains.
    VFDefinition built =
        MakeChainDefinition(std::move(folder), includeEncrypted, std::move(stages));
    // This destroys the chain built before, and with it any stage pointer or source reference a
    // test still holds from it.
    chain_ = std::move(built.head);
    collector_ = built.collector;
    return static_cast<VFFolderSource&>(*chain_);
  }

  VFPatternFilter* Grep(std::u16string_view pattern, bool includeEncrypted = false,
                        bool invert = false, bool fileNameOnly = false) {
    auto* stage = new VFPatternFilter;
    // Init takes fileNameOnly before invert, the reverse of this helper's own order. The first
    // false ignores case, which is why MEETING finds "meeting".
    EXPECT_TRUE(stage->Init(pattern, false, includeEncrypted, fileNameOnly, invert, &passwords_));
    return stage;
  }

  // Reset, Run, Finish; the collected titles in order.
  bool Run(std::vector<std::string>* titles) {
    auto& source = static_cast<VFFolderSource&>(*chain_);
    // The steps stop at the first failure, so Finish is not called after a failed Run.
    bool ok = source.Reset() && source.Run() && source.Finish();
    titles->clear();
    // Titles are copied after a failure too, so a test can see what had arrived by then.
    for (const VFNoteItemPtr& item : collector_->Items()) titles->push_back(ToUtf8(item->title));
    return ok;
  }
  // The collected titles sorted, for stages that keep the walk's order.
  std::vector<std::string> RunSorted() {
    std::vector<std::string> titles;
    EXPECT_TRUE(Run(&titles));
    // A directory may be listed in any order, so only a sorted list can be compared with fixed
    // titles.
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  PasswordManager passwords_;
  int prompts_ = 0;
  bool refusePassword_ = false;
  VFChainPtr chain_;
  // Not owned. It is valid only as long as the chain in chain_ that it came with.
  VFCollector* collector_ = nullptr;
};

using Titles = std::vector<std::string>;

// The collector keeps each note's path and title by index and gives them
// back as items with note objects, the same either way.
TEST_F(VFChainTest, CollectorGivesTheNotesByIndexAndAsItems) {
  auto& source = Chain(u"Work", true);
  ASSERT_TRUE(source.Reset() && source.Run() && source.Finish());
  std::vector<std::pair<std::string, std::string>> byIndex;
  for (std::size_t i = 0; i < collector_->KeptCount(); ++i) {
    byIndex.emplace_back(ToUtf8(collector_->KeptPath(i)), ToUtf8(collector_->KeptTitle(i)));
    const std::unique_ptr<MemoNote> note = collector_->MakeNote(i);
    ASSERT_TRUE(note);
    EXPECT_EQ(ToUtf8(note->GetMemoPath()), byIndex.back().first);
    // s.chi is the one encrypted note in the tree, so the flag must be set for the title s and for
    // no other.
    EXPECT_EQ(note->IsEncrypted(), byIndex.back().second == "s");
  }
  std::vector<std::pair<std::string, std::string>> asItems;
  for (const VFNoteItemPtr& item : collector_->Items()) {
    ASSERT_TRUE(item->note);
    asItems.emplace_back(ToUtf8(item->note->GetMemoPath()), ToUtf8(item->title));
  }
  // Both lists are sorted before they are compared, so the test does not depend on the order of
  // the walk.
  std::sort(byIndex.begin(), byIndex.end());
  EXPECT_EQ(byIndex, (std::vector<std::pair<std::string, std::string>>{
                         {"\\Work\\Sub\\c.txt", "c"},
                         {"\\Work\\a.txt", "a"},
                         {"\\Work\\b.txt", "b"},
                         {"\\Work\\s.chi", "s"}}));
  std::sort(asItems.begin(), asItems.end());
  EXPECT_EQ(asItems, byIndex);
  EXPECT_EQ(collector_->Count(), 4u);
}

TEST_F(VFChainTest, SourceListsNotesBelowItsFolder) {
  // A backslash before or after the folder makes no difference, and an empty folder means the
  // whole root, which adds o from Other. A missing folder is an empty run, not a failed one, since
  // RunSorted expects success.
  const struct {
    std::u16string folder;
    bool includeEncrypted;
    Titles expected;
  } cases[] = {
      {u"Work", false, {"a", "b", "c"}},
      {u"\\Work", false, {"a", "b", "c"}},
      {u"Work\\", true, {"a", "b", "c", "s"}},
      {u"", false, {"a", "b", "c", "o"}},
      {u"Work\\Sub", false, {"c"}},
      {u"Missing", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.folder));
    Chain(c.folder, c.includeEncrypted);
    EXPECT_EQ(RunSorted(), c.expected);
  }
}

VFStream* MakeSorter(int kind) {
  auto* stage = new VFSorter;
  stage->Init(kind);
  return stage;
}

// The times and the size are looked up only for a chain with a stage that
// reads them (an age filter, a sort other than by name); a chain without
// one makes no lookup per note and its items carry zeros.
TEST_F(VFChainTest, ItemsCarryTheFileFactsWhenAStageReadsThem) {
  const std::string host = hostDir + "/Work/b.txt";
  // UTIME_OMIT leaves the access time alone. The write time gets 500 ns past the second, which is
  // five units of 100 ns and gives the + 5 in the expected value below.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  const struct {
    const char* name;
    // A function instead of a list of stages, because each chain takes over the stages it is
    // given; they are created only when their case runs.
    std::function<std::vector<VFStream*>()> stages;
    bool facts;
  } cases[] = {
      {"size sort", [] { return std::vector<VFStream*>{MakeSorter(kSortFileSizeAsc)}; }, true},
      {"age filter",
       [] {
         auto* age = new VFAgeFilter;
         // 100000 days is about 274 years, so b passes the filter even with the 2017 write time
         // set above.
         age->Init(100000, true);
         return std::vector<VFStream*>{age};
       },
       true},
      {"name sort", [] { return std::vector<VFStream*>{MakeSorter(kSortFileNameAsc)}; }, false},
      {"no stage", [] { return std::vector<VFStream*>{}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain(u"Work", false, c.stages());
    Titles titles;
    ASSERT_TRUE(Run(&titles));
    const VFNoteItem* b = nullptr;
    for (const VFNoteItemPtr& item : collector_->Items()) {
      if (item->title == u"b") b = item.get();
    }
    ASSERT_NE(b, nullptr);
    if (c.facts) {
      // "shopping" and its line end make 8 + 2 = 10 bytes.
      EXPECT_EQ(b->size, 10u);
      EXPECT_EQ(b->lastWriteTime, kEpochDelta + 1500000000ull * 10000000ull + 5);
      EXPECT_NE(b->creationTime, 0u);
    } else {
      EXPECT_EQ(b->size, 0u);
      EXPECT_EQ(b->lastWriteTime, 0u);
    }
    // The note's location is the path below the root, beginning with "\".
    EXPECT_EQ(ToUtf8(b->note->GetMemoPath()), "\\Work\\b.txt");
    // The note itself can be read in every case, so a size of zero in an item means that it was
    // not looked up, not that the note is empty.
    SecureBytes bytes;
    ASSERT_TRUE(b->note->GetMemoBodyA(nullptr, bytes));
    EXPECT_EQ(bytes.size(), 10u);
  }
}

TEST_F(VFChainTest, SourceFolderLeavingTheRootIsRefused) {
  // The third folder goes one level down and two up, which ends above the root. A leading slash is
  // refused, while the leading backslash in the list further down means the root itself.
  for (const char16_t* folder : {u"..", u"..\\", u"Work\\..\\..", u"Work/../..", u"/tmp"}) {
    SCOPED_TRACE(ToUtf8(folder));
    EXPECT_FALSE(VFFolderSource::StaysInsideRoot(folder));
    // The chain can be built with such a folder; it is the run that fails, before any note reaches
    // the collector.
    Chain(folder, false);
    Titles titles;
    EXPECT_FALSE(Run(&titles));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_TRUE(titles.empty());
  }
  // Two dots count only as a whole path part, so a..b is an ordinary name, and a single dot stays
  // where it is.
  for (const char16_t* folder : {u"", u"\\", u"\\Work", u"Work\\Sub", u"a..b", u".\\Work"}) {
    SCOPED_TRACE(ToUtf8(folder));
    EXPECT_TRUE(VFFolderSource::StaysInsideRoot(folder));
  }
}

TEST_F(VFChainTest, RunWithoutNextStageFails) {
  // No SetNext was called, so there is nowhere to pass a note; Run has to report that instead of
  // calling through an empty link.
  VFFolderSource source;
  source.Init(u"Work", false);
  EXPECT_FALSE(source.Run());
}

TEST_F(VFChainTest, PatternStage) {
  // The first flag decides whether the source lists s.chi, the second whether the matcher may
  // decrypt it. In Work, a, c and s contain the word and b does not, so with both flags set the
  // inverted search leaves only b.
  const struct {
    bool sourceEncrypted;
    bool grepEncrypted;
    bool invert;
    bool fileName;
    std::u16string pattern;
    Titles expected;
    int prompts;
  } cases[] = {
      {false, false, false, false, u"MEETING", {"a", "c"}, 0},
      {false, false, true, false, u"MEETING", {"b"}, 0},
      // An encrypted note the matcher may not read is not matched.
      {true, false, false, false, u"meeting", {"a", "c"}, 0},
      {true, false, true, false, u"meeting", {"b", "s"}, 0},
      {true, true, false, false, u"meeting", {"a", "c", "s"}, 1},
      {true, true, true, false, u"meeting", {"b"}, 1},
      // By file name the text is never read, encrypted or not.
      {true, false, false, true, u"^[bs]$", {"b", "s"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "encrypted " << c.sourceEncrypted << c.grepEncrypted
                                    << " invert " << c.invert << " name " << c.fileName);
    // Without this the password from an earlier case would still be known, and the second case
    // that expects one prompt would count none.
    passwords_.ForgetPassword();
    prompts_ = 0;
    Chain(u"Work", c.sourceEncrypted, {Grep(c.pattern, c.grepEncrypted, c.invert, c.fileName)});
    EXPECT_EQ(RunSorted(), c.expected);
    EXPECT_EQ(prompts_, c.prompts);
  }
}

TEST_F(VFChainTest, UnreadableNoteFailsTheRun) {
  refusePassword_ = true;
  Chain(u"Work", true, {Grep(u"meeting", true)});
  Titles titles;
  // A refused password fails the whole run; the note is not just treated as unmatched.
  EXPECT_FALSE(Run(&titles));
  // The next run's Reset clears what the failed one left.
  refusePassword_ = false;
  // The same chain runs again, now with the password, and a, c and s match.
  EXPECT_TRUE(Run(&titles));
  EXPECT_EQ(titles.size(), 3u);

  // A note listed whose file is gone by the time it is read.
  ASSERT_EQ(symlink((hostDir + "/nowhere").c_str(), (hostDir + "/Other/ghost.txt").c_str()), 0);
  // ghost.txt is a symbolic link to a name that does not exist: the directory lists it, but
  // opening it fails.
  Chain(u"Other", false, {Grep(u"x")});
  EXPECT_FALSE(Run(&titles));
  Chain(u"Other", false);  // without a pattern stage nothing is read
  EXPECT_TRUE(Run(&titles));
}

TEST_F(VFChainTest, CountLimitBeforeAndAfterSorter) {
  auto limit = [](std::uint32_t n) {
    auto* stage = new VFCountLimit;
    stage->Init(n);
    return stage;
  };
  auto sorter = [](int kind) {
    auto* stage = new VFSorter;
    stage->Init(kind);
    return stage;
  };
  Titles titles;
  // A limit of zero passes nothing, and the run still succeeds.
  Chain(u"", false, {limit(0)});
  ASSERT_TRUE(Run(&titles));
  EXPECT_TRUE(titles.empty());

  // The whole root holds a, b, c and o. In descending order that is o, c, b, a, and the limit cuts
  // off a.
  Chain(u"", false, {sorter(kSortFileNameDsc), limit(3)});
  ASSERT_TRUE(Run(&titles));
  EXPECT_EQ(titles, (Titles{"o", "c", "b"}));
  // Runs again from zero.
  ASSERT_TRUE(Run(&titles));
  EXPECT_EQ(titles.size(), 3u);

  // Before the sorter it passes the first three of the walk, then sorted.
  Chain(u"", false, {limit(3), sorter(kSortFileNameAsc)});
  // Which three notes the walk meets first is not fixed, so only their number and order are
  // checked.
  ASSERT_TRUE(Run(&titles));
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));
}

// Items made by hand, for the stages that look only at the file facts.
VFNoteItemPtr Item(const char16_t* title, FILETIME written, FILETIME created, std::uint64_t size) {
  // No note object is set, so these items suit only stages that do not read the text.
  auto item = std::make_unique<VFNoteItem>();
  item->title = title;
  item->lastWriteTime = written;
  item->creationTime = created;
  item->size = size;
  return item;
}

// Offers the items to `stage` linked to a fresh collector, finishes, and
// returns the titles that arrived.
Titles Feed(VFStream& stage, std::vector<VFNoteItemPtr> items, bool* finished = nullptr) {
  VFCollector collector;
  collector.Init();
  stage.SetNext(&collector);
  EXPECT_TRUE(stage.Reset());
  // A filter that drops an item still returns true, because false means failure and not rejection.
  // The pointer is passed by reference so that the stage can take the item over.
  for (VFNoteItemPtr& item : items) EXPECT_TRUE(stage.Accept(item));
  // A sorter needs all items before it can order them, so the collector is read only after Finish.
  const bool ok = stage.Finish();
  if (finished) *finished = ok;
  Titles titles;
  for (const VFNoteItemPtr& item : collector.Items()) titles.push_back(ToUtf8(item->title));
  // The collector is a local variable, and callers go on using the stage, so the link must not
  // outlive this function.
  stage.SetNext(nullptr);
  return titles;
}

TEST(VFSorterTest, EightOrders) {
  // This is 2^32, so a comparison of the low 32 bits alone would see 0 and put Alpha first in the
  // ascending size order instead of last.
  constexpr std::uint64_t k4GiB = 4ull << 30;
  // The items are handed over to the stage, so each order needs a new list.
  auto items = [] {
    std::vector<VFNoteItemPtr> list;
    // title, written, created, size
    list.push_back(Item(u"beta", 30, 200, 5));
    list.push_back(Item(u"Alpha", 10, 300, k4GiB));  // a low half of 0
    list.push_back(Item(u"gamma", 20, 100, 7));
    return list;
  };
  // In ascending order the four keys give four different results, so a sorter that reads the wrong
  // field cannot pass.
  const struct {
    int kind;
    Titles expected;
  } cases[] = {
      {kSortFileNameAsc, {"Alpha", "beta", "gamma"}},
      {kSortFileNameDsc, {"gamma", "beta", "Alpha"}},
      {kSortLastUpdateAsc, {"Alpha", "gamma", "beta"}},
      {kSortLastUpdateDsc, {"beta", "gamma", "Alpha"}},
      {kSortCreateDateAsc, {"gamma", "beta", "Alpha"}},
      {kSortCreateDateDsc, {"Alpha", "beta", "gamma"}},
      {kSortFileSizeAsc, {"beta", "gamma", "Alpha"}},
      {kSortFileSizeDsc, {"Alpha", "gamma", "beta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    VFSorter sorter;
    sorter.Init(c.kind);
    EXPECT_EQ(Feed(sorter, items()), c.expected);
    std::u16string label;
    ASSERT_TRUE(sorter.ConditionLabel(label));
    // The message number is 100 plus the kind: kSortFileNameDsc is 2 and uses message 102. The
    // kind values and the message table have to change together.
    EXPECT_EQ(label, Msg(100 + c.kind));
  }
}

TEST(VFSorterTest, InvalidKindsFail) {
  for (int kind : {0, 9, -1}) {
    SCOPED_TRACE(kind);
    VFSorter sorter;
    sorter.Init(kind);
    // Starts as true, so that the false checked below can only come from Finish.
    bool finished = true;
    std::vector<VFNoteItemPtr> list;
    list.push_back(Item(u"a", 1, 1, 1));
    // Feed expects Accept to succeed even with a bad kind; the failure shows at Finish, and no
    // item is passed on.
    EXPECT_TRUE(Feed(sorter, std::move(list), &finished).empty());
    EXPECT_FALSE(finished);
    std::u16string label;
    EXPECT_FALSE(sorter.ConditionLabel(label));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
}

TEST(VFSorterTest, KeywordsMatchWithoutRegardToCase) {
  SortKind kind;
  ASSERT_TRUE(SortKindFromKeyword(u"FILESIZE_DSC", kind));
  EXPECT_EQ(kind, kSortFileSizeDsc);
  // A key without its direction is not a keyword.
  EXPECT_FALSE(SortKindFromKeyword(u"filesize", kind));
  EXPECT_EQ(SortKindKeyword(kSortLastUpdateAsc), u"lastupdate_asc");
  EXPECT_TRUE(SortKindKeyword(9).empty());
}

TEST(VFAgeFilterTest, ReferenceTimeFixedAtConfiguration) {
  constexpr FILETIME kNow = 133000000000000000ull;
  // With the clock held still, the reference time that Init takes can be checked to the exact
  // tick.
  SetClockForTesting([] { return kNow; });
  // Both comparisons are strict: an item written exactly at the reference time, offset 0, is
  // neither newer nor older and is dropped both ways.
  const struct {
    std::uint32_t days;
    bool newer;
    std::int64_t offset;  // the item's write time relative to the reference
    bool passes;
  } cases[] = {
      {0, true, 1, true},   {0, true, 0, false},  {0, true, -1, false}, {0, false, -1, true},
      {0, false, 0, false}, {0, false, 1, false}, {7, true, 1, true},   {7, false, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << " " << c.newer << " " << c.offset);
    VFAgeFilter age;
    age.Init(c.days, c.newer);
    EXPECT_EQ(age.GetReferenceTime(), kNow - c.days * VFAgeFilter::kTicksPerDay);
    std::vector<VFNoteItemPtr> list;
    list.push_back(Item(u"n", age.GetReferenceTime() + c.offset, 0, 0));
    EXPECT_EQ(Feed(age, std::move(list)).size(), c.passes ? 1u : 0u);
  }
  // Later tests would otherwise keep getting the fixed time.
  SetClockForTesting(nullptr);
}

TEST(VFAgeFilterTest, SpansBeforeTheEarliestTimeStopThere) {
  constexpr FILETIME kNow = 133000000000000000ull;  // in 2022
  SetClockForTesting([] { return kNow; });
  // 133000000000000000 / 864000000000 gives 153935 whole days with 160000000000 ticks left over,
  // and that rest is the reference time. One more day would fall below zero, so it stops at 0.
  const std::uint32_t lastWhole = static_cast<std::uint32_t>(kNow / VFAgeFilter::kTicksPerDay);
  // For 21350399 days a 64-bit product would wrap round to 662290448384 ticks, about 18 hours, and
  // the reference time would land just before now instead of at 0.
  const struct {
    std::uint32_t days;
    FILETIME reference;
  } cases[] = {
      {lastWhole, kNow - lastWhole * VFAgeFilter::kTicksPerDay},
      {lastWhole + 1, 0},
      {160000, 0},
      {21350399, 0},  // days x ticks no longer fits in 64 bits
      {0xFFFFFFFFu, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    VFAgeFilter newer;
    newer.Init(c.days, true);
    EXPECT_EQ(newer.GetReferenceTime(), c.reference);
    // Newer than the earliest time is every note; older, none.
    std::vector<VFNoteItemPtr> list;
    // One tick past the reference time is the oldest item that can still pass.
    list.push_back(Item(u"old", c.reference + 1, 0, 0));
    list.push_back(Item(u"now", kNow, 0, 0));
    EXPECT_EQ(Feed(newer, std::move(list)).size(), 2u);
    VFAgeFilter older;
    older.Init(c.days, false);
    // The list was moved from, so it is cleared to bring it to a known state before it is used
    // again.
    list.clear();
    list.push_back(Item(u"now", kNow, 0, 0));
    EXPECT_EQ(Feed(older, std::move(list)).size(), 0u);
  }
  SetClockForTesting(nullptr);
}

TEST_F(VFChainTest, CreationTimeIsTheBirthTimeNotTheChangeTime) {
  // "first" is made before "second"; the file system's clock is coarse, so
  // a probe file is made until its time differs from the first one's.
  const std::string first = hostDir + "/Dated/first.txt";
  WriteHostFile("Dated/first.txt", "1\r\n");
  // stx_mask tells which times the file system really supplied, so the birth time is used only
  // where it exists. The pair compares seconds first, then nanoseconds.
  auto created = [](const std::string& path) {
    struct statx sx {};
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx), 0);
    const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    return std::make_pair(static_cast<long long>(t.tv_sec), t.tv_nsec);
  };
  const std::string probe = hostDir + "/probe";
  auto probeIsLater = [&] {
    // Writing over an existing file would keep its birth time, so the probe has to be removed and
    // made anew on each try.
    unlink(probe.c_str());
    WriteHostFile("probe", "");
    return created(probe) > created(first);
  };
  int tries = 0;
  // The condition does all the work. The limit on tries ends the loop if the time never moves on,
  // and the assertion after it then fails.
  while (!probeIsLater() && ++tries < 100000) {
  }
  ASSERT_LT(tries, 100000);
  WriteHostFile("Dated/second.txt", "2\r\n");
  // Where the file system keeps no birth time the modification time stands
  // in: make it tell the same order.
  struct timespec earlier[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, first.c_str(), earlier, 0), 0);
  // A change of mode moves the inode change time of "first" past "second".
  ASSERT_EQ(chmod(first.c_str(), 0600), 0);

  auto sorted = [this](int kind) {
    auto* sorter = new VFSorter;
    EXPECT_TRUE(sorter->Init(kind));
    Chain(u"Dated", false, {sorter});
    Titles titles;
    EXPECT_TRUE(Run(&titles));
    return titles;
  };
  // A sorter that used the inode change time would give the reverse order here, because the change
  // of mode came last.
  EXPECT_EQ(sorted(kSortCreateDateAsc), (Titles{"first", "second"}));
  EXPECT_EQ(sorted(kSortCreateDateDsc), (Titles{"second", "first"}));
}

TEST_F(VFChainTest, AgeStageOverRealFiles) {
  const FILETIME now = GetSystemTimeAsFileTime();
  const long long nowSeconds = static_cast<long long>((now - kEpochDelta) / 10000000ull);
  // a.txt becomes three days old, beyond the two-day limit, while b and c have just been written.
  struct timespec old[2] = {{0, UTIME_OMIT}, {nowSeconds - 3 * 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (hostDir + "/Work/a.txt").c_str(), old, 0), 0);
  auto age = [](std::uint32_t days, bool newer) {
    auto* stage = new VFAgeFilter;
    stage->Init(days, newer);
    return stage;
  };
  Chain(u"Work", false, {age(2, false)});
  EXPECT_EQ(RunSorted(), (Titles{"a"}));
  Chain(u"Work", false, {age(2, true)});
  EXPECT_EQ(RunSorted(), (Titles{"b", "c"}));
}

TEST_F(VFChainTest, DuplicateIsAnIndependentChain) {
  // The clock is fixed only while the stages are configured. It runs again before Duplicate, so a
  // copy that took a new reference time would differ from the original.
  SetClockForTesting([] { return FILETIME{133000000000000000ull}; });
  auto* age = new VFAgeFilter;
  age->Init(3, true);
  auto* sorter = new VFSorter;
  sorter->Init(kSortFileNameDsc);
  auto* limit = new VFCountLimit;
  limit->Init(2);
  Chain(u"Work", true, {Grep(u"meeting|shop", false, false), age, sorter, limit});
  SetClockForTesting(nullptr);

  VFCollector* copyCollector = nullptr;
  // The copy has its own collector, handed back through the argument; the results of its runs are
  // read there.
  VFChainPtr copy = chain_->Duplicate(copyCollector);
  ASSERT_TRUE(copy);
  ASSERT_NE(copyCollector, nullptr);
  EXPECT_NE(copyCollector, collector_);
  EXPECT_EQ(DescribeChain(copy.get()), DescribeChain(chain_.get()));
  EXPECT_EQ(DescribeChain(copy.get()),
            "src(Work,enc) > grep(meeting|shop) > age(3,newer) > sort(2) > limit(2) > end");
  // The age stage keeps its reference time instead of taking a new one.
  auto* copiedAge = dynamic_cast<VFAgeFilter*>(copy->GetNext()->GetNext());
  ASSERT_NE(copiedAge, nullptr);
  EXPECT_EQ(copiedAge->GetReferenceTime(), age->GetReferenceTime());

  // Destroying the original leaves the copy working.
  chain_.reset();
  auto& source = static_cast<VFFolderSource&>(*copy);
  ASSERT_TRUE(source.Reset() && source.Run() && source.Finish());
  Titles titles;
  for (const VFNoteItemPtr& item : copyCollector->Items()) titles.push_back(ToUtf8(item->title));
  // a, b and c match the pattern; in descending order they are c, b, a, and the limit of two cuts
  // off a.
  EXPECT_EQ(titles, (Titles{"c", "b"}));  // s.chi is not searched: dropped
}

TEST(VFStageLabelsTest, KindAndCondition) {
  VFPatternFilter grep;
  ASSERT_TRUE(grep.Init(u"a&b", false, false, false, false, nullptr));
  VFCountLimit limit;
  limit.Init(3);
  VFAgeFilter newer, older;
  newer.Init(7, true);
  older.Init(2, false);
  VFSorter sorter;
  sorter.Init(kSortFileNameAsc);
  // The pattern is shown as it was typed, with its & neither doubled nor dropped.
  const struct {
    VFStream* stage;
    std::u16string kind;
    std::u16string condition;
  } cases[] = {
      {&grep, u"Find", u"a&b"},
      {&limit, u"Num of items", u"3 item(s)"},
      {&newer, u"Last update", u"Newer than 7 day before"},
      {&older, u"Last update", u"Older than 2 day before"},
      {&sorter, u"Sort", u"Dictionary order"},
  };
  for (const auto& c : cases) {
    // Building a string from a null pointer is undefined, so the label is checked first.
    ASSERT_NE(c.stage->KindLabel(), nullptr);
    EXPECT_EQ(std::u16string(c.stage->KindLabel()), c.kind);
    std::u16string condition;
    ASSERT_TRUE(c.stage->ConditionLabel(condition));
    EXPECT_EQ(condition, c.condition);
  }
  VFFolderSource source;
  VFCollector collector;
  std::u16string none;
  // The two ends of a chain have no label: a null kind and a failing condition set them apart from
  // the filter stages.
  EXPECT_EQ(source.KindLabel(), nullptr);
  EXPECT_FALSE(source.ConditionLabel(none));
  EXPECT_EQ(collector.KindLabel(), nullptr);
  EXPECT_FALSE(collector.ConditionLabel(none));
}

TEST_F(VFChainTest, EditSettingsThroughTheDialogHooks) {
  VFPatternFilter grep;
  ASSERT_TRUE(grep.Init(u"old", true, false, false, false, &passwords_));
  VFCountLimit limit;
  limit.Init(3);
  // No dialogs installed: nothing changes.
  EXPECT_FALSE(grep.EditSettings(nullptr));
  EXPECT_FALSE(limit.EditSettings(nullptr));

  // An unclosed group does not compile. The hook holds this variable by reference, so changing it
  // later changes what the same dialog returns.
  std::u16string nextPattern = u"(";
  VFStageDialogs dialogs;
  // These checks run at both edits. The second one sees "old" again, which shows that the failed
  // edit left nothing behind.
  dialogs.editPattern = [&nextPattern](void*, VFPatternSettings& s) {
    EXPECT_EQ(s.pattern, u"old");
    EXPECT_TRUE(s.caseSensitive);
    EXPECT_FALSE(s.includeEncrypted);
    s.pattern = nextPattern;
    s.invert = true;
    return true;
  };
  dialogs.editCount = [](void*, std::uint32_t& n) {
    n = 9;
    return true;
  };
  SetVFStageDialogs(dialogs);
  std::vector<std::u16string> shown;
  // Collects the messages and answers at once, so no box waits for a user.
  SetMessageBoxHandler([&shown](std::u16string_view text, std::u16string_view, unsigned) {
    shown.emplace_back(text);
    return IDOK;
  });
  // A pattern that does not compile: message 110, the stage keeps its own.
  EXPECT_FALSE(grep.EditSettings(nullptr));
  EXPECT_EQ(shown, std::vector<std::u16string>{u"Generate pattern failed"});
  EXPECT_EQ(grep.GetPattern(), u"old");
  // The hook had set invert along with the bad pattern; neither is taken over when the pattern
  // fails.
  EXPECT_FALSE(grep.IsInvert());

  nextPattern = u"new";
  EXPECT_TRUE(grep.EditSettings(nullptr));
  EXPECT_EQ(grep.GetPattern(), u"new");
  EXPECT_TRUE(grep.IsInvert());
  EXPECT_TRUE(limit.EditSettings(nullptr));
  EXPECT_EQ(limit.GetLimit(), 9u);
}

}  // namespace
