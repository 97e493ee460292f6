// "vfolder.xml": reading well-formed, malformed and rejected files (small
// files in tests/data/vfolder), writing and reading back, and VFManager's
// names, in-memory definitions, saving and the keeping of a file that could
// not be read to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ChainBuilder.h"
#include "ChainDescription.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "support/TestSupport.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFXmlWriter.h"
#include "vfolder/VFolderFileReader.h"

namespace {

// Checks how virtual folder definitions are read from and written to vfolder.xml, comparing
// results as text. RecordingSink turns a delivered chain into a Delivered record, so a whole
// delivery is compared as one list. The reader tests run VFolderFileReader directly on data files;
// the manager tests build chains, pass them to SaveAll and read them back through Enumerate.
// VFManagerTest gives the manager a private file path, and several tests also look at the raw
// bytes on disk, because a round trip alone would not show a mistake that reader and writer share.
struct Delivered {
  std::string name;
  bool saved;
  std::string chain;
  bool operator==(const Delivered&) const = default;
};

// Lives in the namespace of Delivered so that gtest finds it by argument-dependent lookup, also
// for the elements of a vector. A failed comparison then prints, for example, {First, saved,
// src(a) > end} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Delivered& d) {
  return out << "{" << d.name << (d.saved ? ", saved, " : ", unsaved, ") << d.chain << "}";
}

// Keeps both the text of a delivery, for comparison, and the chains themselves. Setting stopAfter
// before the delivery makes the sink refuse more once that many definitions have arrived.
class RecordingSink : public VFDefinitionSink {
 public:
  bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                    VFCollector* collector) override {
    EXPECT_NE(collector, nullptr);
    // The description has to be made before head is moved into heads on the next line; afterwards
    // the pointer no longer holds the chain.
    list.push_back({ToUtf8(name), saved, DescribeChain(head.get())});
    heads.push_back(std::move(head));
    // The definition that reaches the limit is recorded first and then refused. With stopAfter at
    // 2, the first call compares 1 with 2 and goes on, the second compares 2 with 2 and returns
    // false, leaving two entries in list.
    return static_cast<int>(list.size()) != stopAfter;
  }
  std::vector<Delivered> list;
  // Runs parallel to list: the chain at an index is the one described at that index.
  std::vector<VFChainPtr> heads;
  // A size is never negative, so -1 means that the sink does not stop the delivery.
  int stopAfter = -1;
};

std::u16string DataFile(const char* name) {
  return FromHostPath(std::string(NERLO_TEST_DATA) + "/vfolder/" + name);
}

// The two flags are separate because a file can load and still lose definitions:
// unknown_element.xml has loads true and complete false. No row pairs a failed load with complete
// true.
struct ReadCase {
  const char* file;
  bool loads;     // Load's result: false only when not well-formed or unreadable
  bool complete;  // every definition reached the sink
  std::vector<Delivered> expected;
};

class ReadFileTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTest, DeliversWhatCameBeforeTheFault) {
  const ReadCase& c = GetParam();
  // No password manager is given, and good.xml still delivers stages marked enc, so building such
  // a chain from the file does not need one.
  VFolderFileReader reader(nullptr);
  RecordingSink sink;
  EXPECT_EQ(reader.Load(DataFile(c.file), sink), c.loads);
  EXPECT_EQ(reader.CompletedToEnd(), c.complete);
  EXPECT_EQ(sink.list, c.expected);
}

// The only delivery expected in rows such as not_well_formed.xml and unknown_element.xml, where
// the rest of the file yields nothing.
const Delivered kFirst{"First", true, "src(a) > end"};
// Expected where reading goes on past a folder that was left out, as for bad_pattern.xml.
const Delivered kAfter{"After", true, "src(c) > end"};

// Chains are written from the source to the collector, shown as end. A value that is merely odd
// does not count as a fault: limit_not_a_number.xml gives limit(0) and is complete, while
// limit_minus_one.xml is not. two_chains.xml yields a single definition, built on the source named
// second.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileTest,
    testing::Values(
        ReadCase{"good.xml",
                 true,
                 true,
                 {{"First", true, "src(\\Work,enc) > grep(meeting,enc) > end"},
                  {"Second", true, "src() > end"}}},
        ReadCase{"not_well_formed.xml", false, false, {kFirst}},
        ReadCase{"truncated.xml", false, false, {{"Cut", true, "src(a) > end"}}},
        ReadCase{"empty.xml", false, false, {}},
        ReadCase{"shift_jis.xml", false, false, {}},  // an encoding the parser lacks
        ReadCase{"unknown_element.xml", true, false, {kFirst}},
        ReadCase{"src_with_child.xml", true, false, {kFirst}},
        ReadCase{"grep_without_src.xml", true, false, {kAfter}},
        ReadCase{"missing_name.xml", true, false, {kFirst}},
        ReadCase{"missing_folder.xml", true, false, {kFirst}},
        ReadCase{"sort_capitals.xml", true, true, {{"Sorted", true, "src(a) > sort(1) > end"}}},
        ReadCase{"sort_without_func.xml", true, false, {kFirst}},
        ReadCase{"sort_unknown_func.xml", true, false, {}},
        ReadCase{"limit_minus_one.xml", true, false, {kFirst}},
        ReadCase{
            "limit_not_a_number.xml", true, true, {{"Letters", true, "src(b) > limit(0) > end"}}},
        ReadCase{"timestamp_directions.xml",
                 true,
                 true,
                 {{"OlderNewer", true, "src(a) > age(3,newer) > end"},
                  {"NewerOlder", true, "src(a) > age(3,older) > end"},
                  {"Neither", true, "src(a) > age(5,newer) > end"}}},
        ReadCase{"timestamp_without_days.xml", true, false, {}},
        // A stage that cannot be made leaves its folder out; reading goes on.
        ReadCase{"bad_pattern.xml", true, false, {kAfter}},
        // So does a source folder that leaves the root.
        ReadCase{"source_leaves_root.xml",
                 true,
                 false,
                 {{"Dots", true, "src(\\a..b\\c) > end"}, kAfter}},
        ReadCase{"vfolder_in_vfolder.xml", true, false, {}},
        ReadCase{"vfolder_as_root.xml", true, false, {}},
        ReadCase{"two_chains.xml", true, true, {{"Twice", true, "src(second) > limit(2) > end"}}},
        // Names in any case; optional attributes count by presence alone.
        ReadCase{"mixed_case_names.xml",
                 true,
                 true,
                 {{"Upper", true, "src(a,enc) > grep(x,case,not,enc) > end"}}},
        ReadCase{
            "utf16be_bom.xml", true, true, {{"Wide \xE8\xA1\xA8", true, "src(\xC3\xA9) > end"}}}),
    [](const testing::TestParamInfo<ReadCase>& testInfo) {
      // Test names may not contain a dot, so good.xml becomes good_xml. Names must also be unique,
      // so two files that differ only in punctuation would clash.
      std::string name = testInfo.param.file;
      for (char& ch : name) {
        // The cast matters for bytes above 0x7F: passing a negative char to isalnum is undefined.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ReadFileMissingTest, NoFileIsNoFailureOfTheCaller) {
  VFolderFileReader reader(nullptr);
  RecordingSink sink;
  // Load reports a missing file with the same false as a malformed one; here the sink must also
  // have received nothing.
  EXPECT_FALSE(reader.Load(u"\\nonexistent\\vfolder.xml", sink));
  EXPECT_TRUE(sink.list.empty());
}

class VFManagerTest : public TempDirTest {
 protected:
  // The base class goes first because dir is used right after it. Property is a process-wide
  // singleton, so topDir is set again for each test and does not keep the directory of the test
  // before.
  void SetUp() override {
    TempDirTest::SetUp();
    Property::Instance().topDir = dir;
    manager_.Init(nullptr);
    manager_.SetFilePathForTesting(dir + u"\\vfolder.xml");
  }

  // A saved definition: source -> stages -> collector.
  VFDefinition Definition(std::u16string name, bool saved, std::u16string folder,
                          bool includeEncrypted, std::vector<VFStream*> stages) {
    // The stages are raw pointers made with new, and the tests delete none of them after passing
    // them in. Give a stage to one definition only.
    VFDefinition d = MakeChainDefinition(std::move(folder), includeEncrypted, std::move(stages));
    // The name can be unset as well as empty: u"" is saved and read back as "", whereas a record
    // emptied by SaveAll has a name that tests false.
    d.name = std::move(name);
    d.saved = saved;
    return d;
  }
  static VFPatternFilter* Grep(std::u16string_view pattern, bool cs, bool name, bool invert) {
    auto* stage = new VFPatternFilter;
    // Init fails when the pattern does not compile. The expectation is not fatal, so the stage is
    // returned even then and the test goes on with a recorded failure.
    EXPECT_TRUE(stage->Init(pattern, cs, false, name, invert, nullptr));
    return stage;
  }

  std::vector<Delivered> EnumerateAll() {
    RecordingSink sink;
    EXPECT_TRUE(manager_.Enumerate(sink));
    return sink.list;
  }

  // The file as UTF-16 little-endian text.
  std::u16string FileText(const std::string& name = "vfolder.xml") {
    const std::string bytes = ReadHostFile(name);
    std::u16string text;
    // The condition i + 1 < size leaves out an odd last byte. Going through unsigned char prevents
    // sign extension: U+00E9 is stored as E9 00, and a signed E9 would fill the upper byte and
    // give FFE9.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }

  // gtest builds a new fixture for each test, so the manager starts with no definitions and its
  // counter at 0.
  VFManager manager_;
};

// The stages are given in chain order, grep, age, sorter, but the file nests them the other way
// round: sort is outermost and src innermost.
TEST_F(VFManagerTest, WritesTheFormatAndReadsItBack) {
  auto* age = new VFAgeFilter;
  age->Init(7, true);
  auto* sorter = new VFSorter;
  sorter->Init(kSortLastUpdateDsc);
  std::vector<VFDefinition> list;
  list.push_back(Definition(u"Recent meetings", true, u"\\Work", true,
                            {Grep(u"meeting", false, false, false), age, sorter}));
  ASSERT_TRUE(manager_.SaveAll(list));

  const std::u16string expected =
      u"<?xml version='1.0' encoding='UTF-16'?>\n"
      u"<!DOCTYPE folders SYSTEM \"NERLO_vfolder.dtd\">\n"
      u"<folders>\n"
      u"<vfolder name=\"Recent meetings\">\n"
      u"<sort func=\"lastupdate_dsc\">\n"
      u"<timestamp days=\"7\" newer='True'>\n"
      u"<grep pattern=\"meeting\">\n"
      u"<src folder=\"\\Work\" checkencrypt='True'/>\n"
      u"</grep>\n"
      u"</timestamp>\n"
      u"</sort>\n"
      u"</vfolder>\n"
      u"</folders>\n";
  EXPECT_EQ(FileText(), expected);  // little-endian, no byte-order mark, LF only
  EXPECT_FALSE(HostExists("vfolder.xml.tmp"));

  // The grep element above carries no checkencrypt attribute, yet it reads back with enc; the
  // source has the attribute written out. kSortLastUpdateDsc is written as lastupdate_dsc and
  // comes back as sort(4).
  EXPECT_EQ(EnumerateAll(),
            (std::vector<Delivered>{{"Recent meetings", true,
                                     "src(\\Work,enc) > grep(meeting,enc) > age(7,newer) > "
                                     "sort(4) > end"}}));
}

TEST_F(VFManagerTest, EscapesSurviveASaveAndAReading) {
  const std::u16string odd = u"a&b <c> \"d\" 'e' \u8868";
  auto* limit = new VFCountLimit;
  limit->Init(5);
  auto* older = new VFAgeFilter;
  older->Init(2, false);
  std::vector<VFDefinition> list;
  list.push_back(Definition(odd, true, u"\\W&<\">", false,
                            {Grep(u"x&y<\"z\">", true, true, true), limit, older}));
  list.push_back(Definition(u"", true, u"", false, {}));  // an empty name is a name
  ASSERT_TRUE(manager_.SaveAll(list));
  // The raw text is checked besides the round trip. Apostrophes stay as they are because the
  // attribute stands in double quotes.
  EXPECT_NE(FileText().find(u"name=\"a&amp;b &lt;c&gt; &quot;d&quot; 'e' \u8868\""),
            std::u16string::npos);

  const std::vector<Delivered> expected = {
      {ToUtf8(odd), true,
       "src(\\W&<\">) > grep(x&y<\"z\">,case,name,not,enc) > limit(5) > age(2,older) > end"},
      {"", true, "src() > end"},
  };
  EXPECT_EQ(EnumerateAll(), expected);
}

TEST_F(VFManagerTest, UnsavedDefinitionsStayInMemory) {
  std::vector<VFDefinition> list;
  list.push_back(Definition(u"kept", false, u"Work", false, {}));
  // SaveAll writes only definitions marked saved and takes the others over into the manager. The
  // file therefore ends up with an empty folders element, while the definition is still
  // enumerated.
  ASSERT_TRUE(manager_.SaveAll(list));
  // The caller's record was emptied: destroying it frees nothing.
  EXPECT_FALSE(list[0].name);
  EXPECT_FALSE(list[0].head);
  EXPECT_EQ(FileText(),
            u"<?xml version='1.0' encoding='UTF-16'?>\n"
            u"<!DOCTYPE folders SYSTEM \"NERLO_vfolder.dtd\">\n"
            u"<folders>\n</folders>\n");
  ASSERT_EQ(manager_.Definitions().size(), 1u);
  EXPECT_EQ(EnumerateAll(), (std::vector<Delivered>{{"kept", false, "src(Work) > end"}}));
}

// Follows the numbering of quick filters, then the order in which Enumerate delivers file and
// memory.
TEST_F(VFManagerTest, NamesAndQuickFilters) {
  EXPECT_EQ(manager_.CreateFromSearch(u"Work", u"(", false, false, false, false), nullptr);
  EXPECT_EQ(manager_.Counter(), 0u);  // a chain that was not built takes no number
  VFDefinition* first = manager_.CreateFromSearch(u"Work", u"meeting", true, true, true, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first->name, u"Grep result001");
  EXPECT_FALSE(first->saved);
  EXPECT_EQ(DescribeChain(first->head.get()), "src(Work,enc) > grep(meeting,case,name,enc) > end");
  VFDefinition* second = manager_.CreateFromSearch(u"", u"x", false, false, false, true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second->name, u"Grep result002");

  VFManager restarted;
  restarted.Init(nullptr);
  // The number lives in the manager object and is not stored: manager_ has already used 002, but a
  // new manager begins at 001 again.
  EXPECT_EQ(restarted.NextName(), u"Grep result001");

  // The file's definitions first, then copies of the in-memory ones; a sink
  // that says no stops the delivery.
  std::vector<VFDefinition> list;
  list.push_back(Definition(u"on disk", true, u"d", false, {}));
  list.push_back(Definition(u"in memory", false, u"m", false, {}));
  // Replaces the in-memory definitions as a whole. The two quick filters made above are no longer
  // enumerated below, so first and second must not be used from here on. The counter is not reset,
  // which is why the next name ends in 003.
  ASSERT_TRUE(manager_.SaveAll(list));
  ASSERT_NE(manager_.CreateFromSearch(u"q", u"x", false, false, false, false), nullptr);
  EXPECT_EQ(EnumerateAll(),
            (std::vector<Delivered>{{"on disk", true, "src(d) > end"},
                                    {"in memory", false, "src(m) > end"},
                                    {"Grep result003", false, "src(q) > grep(x) > end"}}));
  RecordingSink stopping;
  stopping.stopAfter = 2;
  // Three definitions are there and the sink takes two. Being stopped by the sink is not a
  // failure, so Enumerate still returns true.
  EXPECT_TRUE(manager_.Enumerate(stopping));
  EXPECT_EQ(stopping.list.size(), 2u);
}

TEST_F(VFManagerTest, FailedWriteLeavesTheOldFile) {
  std::vector<VFDefinition> list;
  list.push_back(Definition(u"old", true, u"a", false, {}));
  ASSERT_TRUE(manager_.SaveAll(list));
  const std::string before = ReadHostFile("vfolder.xml");

  std::vector<VFDefinition> next;
  next.push_back(Definition(u"new", true, u"b", false, {}));
  ArmFault(FaultOp::Write, 2, ERROR_DISK_FULL);
  EXPECT_FALSE(manager_.SaveAll(next));
  // Disarmed before the next save, so that its failure can only come from the sorter.
  DisarmFaults();
  EXPECT_EQ(ReadHostFile("vfolder.xml"), before);

  // A sorter with an invalid kind cannot be written either.
  auto* bad = new VFSorter;
  // Valid kinds run from 1 to 8, so there is no name to write for 0 and the save fails without
  // touching the file.
  bad->Init(0);
  std::vector<VFDefinition> invalid;
  invalid.push_back(Definition(u"bad", true, u"b", false, {bad}));
  EXPECT_FALSE(manager_.SaveAll(invalid));
  EXPECT_EQ(ReadHostFile("vfolder.xml"), before);
}

// The mend: a file read only up to a fault is kept as "vfolder.xml.bak"
// before a save replaces it, since the definitions after the fault never
// reached the dialog and would be gone.
TEST_F(VFManagerTest, FileNotReadToItsEndIsKeptAsBak) {
  // keepsBak agrees with the complete flag of the reader cases, not with loads:
  // unknown_element.xml and bad_pattern.xml load, but miss definitions and so need the copy.
  const struct {
    const char* file;
    bool keepsBak;
  } cases[] = {
      {"good.xml", false},
      {"unknown_element.xml", true},
      {"not_well_formed.xml", true},
      {"bad_pattern.xml", true},
      {"grep_without_src.xml", true},
      {nullptr, false},  // no file at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(none)");
    // The cases share one directory and one manager. A .bak left from an earlier case would make
    // the check below meaningless.
    RemoveTree(hostDir + "/vfolder.xml");
    RemoveTree(hostDir + "/vfolder.xml.bak");
    std::string original;
    if (c.file) {
      const std::string source = std::string(NERLO_TEST_DATA) + "/vfolder/" + c.file;
      // Binary mode keeps the bytes unchanged, so the comparison with the .bak file is exact.
      std::ifstream in(source, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      original = bytes.str();
      WriteHostFile("vfolder.xml", original);
    }
    std::vector<VFDefinition> list;
    list.push_back(Definition(u"First", true, u"a", false, {}));
    // No Enumerate has run on the file just put in place, so SaveAll itself has to find out
    // whether it can be read to its end.
    ASSERT_TRUE(manager_.SaveAll(list));
    EXPECT_EQ(HostExists("vfolder.xml.bak"), c.keepsBak);
    if (c.keepsBak) {
      EXPECT_EQ(ReadHostFile("vfolder.xml.bak"), original);
    }
    EXPECT_EQ(EnumerateAll(), (std::vector<Delivered>{{"First", true, "src(a) > end"}}));
  }
}

TEST_F(VFManagerTest, NoBakNoReplace) {
  // The unknown element bogus makes this a file that must be copied first. With a complete file no
  // copy would be made and the armed fault would not be met.
  WriteHostFile("vfolder.xml", "<folders><vfolder name=\"x\"><bogus/></vfolder></folders>");
  std::vector<VFDefinition> list;
  list.push_back(Definition(u"First", true, u"a", false, {}));
  ArmFault(FaultOp::Copy, 1, ERROR_DISK_FULL);
  EXPECT_FALSE(manager_.SaveAll(list));
  DisarmFaults();
  EXPECT_EQ(ReadHostFile("vfolder.xml"),
            "<folders><vfolder name=\"x\"><bogus/></vfolder></folders>");
}


// Every value comes back from the file as it was saved; one the file cannot
// hold fails the save with nothing written.
TEST_F(VFManagerTest, AwkwardNamesAndPatternsRoundTrip) {
  struct Case {
    std::u16string name;
    std::u16string pattern;
    std::u16string folder;
  };
  // XML parsers turn a literal tab or line break in an attribute into a space, so such values
  // survive only when written as character references. The last row adds a character outside the
  // 16-bit range, held as two UTF-16 units.
  const Case cases[] = {
      {u"tab\there", u"a\tb", u"\\W\tX"},
      {u"lines\none\r\ntwo\rthree", u"x\ny", u"\\A\nB"},
      {u"  lead and trail  ", u"  spaced  ", u"\\ sp "},
      {u"& < > \" '", u"&<>\"'", u"\\&<>\""},
      {u"\u00E9\u30E1\u30E2 \U0001F4DD", u"\u8868|\u00E9", u"\\\u30E1\u30E2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    std::vector<VFDefinition> list;
    list.push_back(Definition(c.name, true, c.folder, false, {Grep(c.pattern, true, false, false)}));
    ASSERT_TRUE(manager_.SaveAll(list));
    const std::vector<Delivered> got = EnumerateAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, ToUtf8(c.name));
    EXPECT_EQ(got[0].chain,
              "src(" + ToUtf8(c.folder) + ") > grep(" + ToUtf8(c.pattern) + ",case,enc) > end");
  }

  // A control character XML 1.0 cannot hold, in a name or a pattern: the
  // save fails and the file keeps the last definition saved above.
  const std::u16string before = FileText();
  // U+FFFE in the folder is not a control character, but XML 1.0 excludes it too. The three rows
  // put the bad character in the name, the pattern and the folder in turn.
  for (const Case& bad : {Case{u"ctl\x01", u"p", u"\\W"}, Case{u"n", u"p\x1B", u"\\W"},
                          Case{u"n", u"p", u"\\W\xFFFE"}}) {
    std::vector<VFDefinition> list;
    list.push_back(Definition(bad.name, true, bad.folder, false, {Grep(bad.pattern, true, false, false)}));
    // Cleared so that the code checked below must come from this save and not from the row before.
    SetLastError(0);
    EXPECT_FALSE(manager_.SaveAll(list));
    EXPECT_EQ(GetLastError(), kErrorNotXmlText);
    EXPECT_EQ(FileText(), before);
    EXPECT_FALSE(HostExists("vfolder.xml.tmp"));
  }
}

}  // namespace
