/*
 * Checks the settings stored in the registry: how Property loads, saves and falls back to
 * defaults, and how the functions for string lists, search history and window placement use the
 * same key. Many tests write raw values with Put or read them with Has and the Stored helpers, so
 * one side goes round the settings code and an error made alike in saving and loading still shows.
 * A constructed Property holds empty and zero fields; the defaults come from Load. Tests that need
 * an empty registry between cases call TearDown and SetUp themselves.
 */
#include "settings/Property.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Strings.h"
#include "platform/Registry.h"
#include "settings/SettingsTestSupport.h"
#include "support/TestSupport.h"

using namespace std::string_view_literals;

namespace {

// gtest prints a u16string as numbers, so texts are compared as UTF-8 where a failure should be
// readable.
std::string Show(std::u16string_view s) { return ToUtf8(s); }

// Builds the bytes of a REG_SZ value: UTF-16 with the low byte first, then a two-byte terminator.
// A text of n units takes 2n + 2 bytes, so "7" becomes 37 00 00 00.
RegValue StringValue(std::u16string_view text) {
  RegValue v;
  v.type = REG_SZ;
  for (char16_t c : text) {
    v.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
    v.data.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  v.data.push_back(0);
  v.data.push_back(0);
  return v;
}

// Stores the number low byte first by shifting 0, 8, 16 and 24 bits: 7 becomes 07 00 00 00.
RegValue DwordValue(DWORD n) {
  RegValue v;
  v.type = REG_DWORD;
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  return v;
}

RegValue BinaryValue(std::vector<std::uint8_t> bytes) {
  RegValue v;
  v.type = REG_BINARY;
  v.data = std::move(bytes);
  return v;
}

// Raw access to the settings key, as another program (or a hand edit) leaves it.
void Put(std::u16string_view name, const RegValue& value) {
  // A failing ASSERT leaves only this helper; the test that called it carries on.
  RegistryKey key;
  ASSERT_TRUE(key.Create(kPropertyKey));
  ASSERT_TRUE(key.Set(name, value));
  ASSERT_TRUE(key.Close());
}

bool Has(std::u16string_view name, RegValue* value = nullptr) {
  RegistryKey key;
  // ASSERT macros return without a value and so cannot be used in a function that returns one;
  // EXPECT records the failure and goes on.
  EXPECT_TRUE(key.Create(kPropertyKey));
  RegValue v;
  bool found = key.Query(name, &v);
  if (value) *value = v;
  return found;
}

// Fails the test and names the value if it cannot be read as a string, then still returns the
// empty text.
std::u16string StoredString(std::u16string_view name) {
  RegistryKey key;
  EXPECT_TRUE(key.Create(kPropertyKey));
  std::u16string s;
  EXPECT_TRUE(key.QueryString(name, &s)) << Show(name);
  return s;
}

DWORD StoredDword(std::u16string_view name) {
  RegistryKey key;
  EXPECT_TRUE(key.Create(kPropertyKey));
  DWORD n = 0;
  EXPECT_TRUE(key.QueryDword(name, &n)) << Show(name);
  return n;
}

class PropertyTest : public TempDirTest {
 protected:
  // Loads a fresh object; returns the first-run flag.
  bool LoadFresh(Property* p) {
    // Starts as false, so a true result can only have been set by Load.
    bool first = false;
    EXPECT_TRUE(p->Load(&first));
    return first;
  }
};

// The values Load gives when nothing is stored. They differ from those of a freshly constructed
// object, whose passTimeOut, for example, is 0 and not 5.
void ExpectDefaults(const Property& p) {
  EXPECT_EQ(Show(p.topDir), Show(GetMyDocumentsFolder() + u"\\NerloRoot"));
  EXPECT_EQ(p.topDir, DefaultTopDir());
  EXPECT_FALSE(p.fingerPrintPresent);
  EXPECT_EQ(p.fingerPrint, (std::array<std::uint8_t, 33>{}));
  EXPECT_EQ(p.passTimeOut, 5);
  EXPECT_EQ(p.selectViewFontName, u"");
  EXPECT_EQ(p.selectViewFontSize, -1);
  EXPECT_EQ(p.selectViewFontQuality, 0);
  EXPECT_EQ(p.detailsViewFontName, u"");
  EXPECT_EQ(p.detailsViewFontSize, -1);
  EXPECT_EQ(p.detailsViewFontQuality, 0);
  EXPECT_EQ(p.dateFormat1, u"%y/%M/%d");
  EXPECT_EQ(p.dateFormat2, u"%h:%m:%s");
  EXPECT_EQ(p.keepCaret, 0u);
  EXPECT_EQ(p.tabstop, 8);
  EXPECT_EQ(p.autoSelectMode, 1u);
  EXPECT_EQ(p.singleClickMode, 1u);
  EXPECT_EQ(p.appButton, (std::array<DWORD, 5>{}));
  EXPECT_EQ(p.useTwoPane, 1u);
  EXPECT_EQ(p.switchWindowTitle, 1u);
  EXPECT_EQ(p.keepTitle, 0u);
  EXPECT_EQ(p.propertyDir, u"");
  EXPECT_EQ(p.disableExtraActionButton, 0u);
  EXPECT_EQ(p.sipSizeDelta, 0);
  EXPECT_EQ(p.wrapText, 1u);
  EXPECT_EQ(p.openReadOnly, 0u);
  EXPECT_EQ(p.defaultNote, u"");
  EXPECT_EQ(p.disableSaveDlg, 0u);
  EXPECT_EQ(p.extApp1, u"");
  EXPECT_EQ(p.extApp2, u"");
  EXPECT_EQ(p.useSoftwareAssoc, 0u);
  EXPECT_EQ(p.useSafeFileName, 0u);
}

TEST_F(PropertyTest, FirstStartGivesDefaultsAndSaveStoresEveryValue) {
  Property p;
  EXPECT_TRUE(LoadFresh(&p));
  ExpectDefaults(p);

  ASSERT_TRUE(p.Save());
  for (const char16_t* name : kSavedValueNames) EXPECT_TRUE(Has(name)) << Show(name);
  // Not part of Save: an empty PropertyDir, a missing fingerprint, WrapText.
  EXPECT_FALSE(Has(u"PropertyDir"));
  EXPECT_FALSE(Has(u"FingerPrint"));
  EXPECT_FALSE(Has(u"WrapText"));

  Property again;
  // Save has now stored TopDir and PassTimeOut, so this load is no first run. WrapText is still
  // missing and takes its default again.
  EXPECT_FALSE(LoadFresh(&again));
  ExpectDefaults(again);
}

TEST_F(PropertyTest, OnlyTopDirAndPassTimeOutMakeAFirstRun) {
  struct Case {
    const char* name;
    std::function<void(PropertyTest*)> setUp;
    bool firstRun;
  };
  // A value of the wrong type counts as missing. An empty TopDir and a PassTimeOut of 0 count as
  // present, because only being readable matters, not the content.
  const Case cases[] = {
      {"both present",
       [](PropertyTest*) {
         Put(u"TopDir", StringValue(u"\\Notes"));
         Put(u"PassTimeOut", DwordValue(7));
       },
       false},
      {"TopDir only", [](PropertyTest*) { Put(u"TopDir", StringValue(u"\\Notes")); }, true},
      {"PassTimeOut only", [](PropertyTest*) { Put(u"PassTimeOut", DwordValue(7)); }, true},
      {"TopDir of the wrong type",
       [](PropertyTest*) {
         Put(u"TopDir", DwordValue(1));
         Put(u"PassTimeOut", DwordValue(7));
       },
       true},
      {"PassTimeOut as a string",
       [](PropertyTest*) {
         Put(u"TopDir", StringValue(u"\\Notes"));
         Put(u"PassTimeOut", StringValue(u"7"));
       },
       true},
      {"other values missing do not count",
       [](PropertyTest*) {
         Put(u"TopDir", StringValue(u""));
         Put(u"PassTimeOut", DwordValue(0));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each round first undoes the previous one. The
    // last SetUp is matched by the framework's own TearDown.
    TearDown();
    SetUp();
    c.setUp(this);
    Property p;
    EXPECT_EQ(LoadFresh(&p), c.firstRun);
  }
}

// Each field set here differs from its default, so one that Save leaves out or Load does not read
// would show up with the default value.
TEST_F(PropertyTest, SaveThenLoadGivesTheSameValues) {
  Property p;
  p.topDir = u"\\home\\ann\\Notizen \u00E4";
  p.fingerPrintPresent = true;
  // Gives 33 different bytes, 0xA0 to 0xC0, so a shifted or shortened copy would be noticed.
  for (std::size_t i = 0; i < p.fingerPrint.size(); ++i)
    p.fingerPrint[i] = static_cast<std::uint8_t>(0xA0 + i);
  p.passTimeOut = 42;
  p.selectViewFontName = u"DejaVu Sans";
  p.selectViewFontSize = 14;
  p.selectViewFontQuality = 5;
  p.detailsViewFontName = u"DejaVu Sans Mono";
  // A negative size has to survive being stored as an unsigned DWORD.
  p.detailsViewFontSize = -12;
  p.detailsViewFontQuality = 3;
  p.dateFormat1 = u"%Y-%M-%d \"x\" \\";
  p.dateFormat2 = u"%H:%m %a";
  p.keepCaret = 1;
  p.tabstop = 4;
  p.autoSelectMode = 7;  // kept as it is, whatever it holds
  p.singleClickMode = 0;
  p.appButton = {1, 0, 1, 0, 1};
  p.useTwoPane = 0;
  p.switchWindowTitle = 0;
  p.keepTitle = 1;
  p.propertyDir = u"\\etc\\nerlo";
  p.disableExtraActionButton = 1;
  p.sipSizeDelta = 16;
  p.openReadOnly = 1;
  p.defaultNote = u"nerlo://default/Top.txt";
  p.disableSaveDlg = 1;
  p.extApp1 = u"\\usr\\bin\\gedit";
  p.extApp2 = u"\\usr\\bin\\kate";
  p.useSoftwareAssoc = 1;
  p.useSafeFileName = 1;
  ASSERT_TRUE(p.Save());

  Property q;
  EXPECT_FALSE(LoadFresh(&q));
  EXPECT_EQ(Show(q.topDir), Show(p.topDir));
  EXPECT_TRUE(q.fingerPrintPresent);
  EXPECT_EQ(q.fingerPrint, p.fingerPrint);
  EXPECT_EQ(q.passTimeOut, 42);
  EXPECT_EQ(q.selectViewFontName, p.selectViewFontName);
  EXPECT_EQ(q.selectViewFontSize, 14);
  EXPECT_EQ(q.selectViewFontQuality, 5);
  EXPECT_EQ(q.detailsViewFontName, p.detailsViewFontName);
  EXPECT_EQ(q.detailsViewFontSize, -12);
  EXPECT_EQ(q.detailsViewFontQuality, 3);
  EXPECT_EQ(Show(q.dateFormat1), Show(p.dateFormat1));
  EXPECT_EQ(q.dateFormat2, p.dateFormat2);
  EXPECT_EQ(q.keepCaret, 1u);
  EXPECT_EQ(q.tabstop, 4);
  EXPECT_EQ(q.autoSelectMode, 7u);
  EXPECT_EQ(q.singleClickMode, 0u);
  EXPECT_EQ(q.appButton, p.appButton);
  EXPECT_EQ(q.useTwoPane, 0u);
  EXPECT_EQ(q.switchWindowTitle, 0u);
  EXPECT_EQ(q.keepTitle, 1u);
  EXPECT_EQ(q.propertyDir, p.propertyDir);
  EXPECT_EQ(q.disableExtraActionButton, 1u);
  EXPECT_EQ(q.sipSizeDelta, 16);
  EXPECT_EQ(q.openReadOnly, 1u);
  EXPECT_EQ(q.defaultNote, p.defaultNote);
  EXPECT_EQ(q.disableSaveDlg, 1u);
  EXPECT_EQ(q.extApp1, p.extApp1);
  EXPECT_EQ(q.extApp2, p.extApp2);
  EXPECT_EQ(q.useSoftwareAssoc, 1u);
  EXPECT_EQ(q.useSafeFileName, 1u);
  EXPECT_EQ(q.wrapText, 1u);  // not saved by Save

  // A cleared fingerprint is not deleted, so it is there again next time.
  q.fingerPrintPresent = false;
  ASSERT_TRUE(q.Save());
  Property r;
  LoadFresh(&r);
  EXPECT_TRUE(r.fingerPrintPresent);
}

TEST_F(PropertyTest, WrapTextAndTwoPanesAreSavedOnTheirOwn) {
  Property p;
  p.wrapText = 0;
  ASSERT_TRUE(p.SaveWrapText());
  p.SetTwoPanes(false);
  EXPECT_EQ(p.useTwoPane, 0u);
  EXPECT_EQ(StoredDword(u"WrapText"), 0u);
  EXPECT_EQ(StoredDword(u"UseTwoPane"), 0u);
  // Neither call writes the other settings, so the load below still counts as a first run.
  EXPECT_FALSE(Has(u"TopDir"));

  Property q;
  EXPECT_TRUE(LoadFresh(&q));
  EXPECT_EQ(q.wrapText, 0u);
  EXPECT_EQ(q.useTwoPane, 0u);
  q.SetTwoPanes(true);
  // Switching on stores 8, while the default is 1: "on" means non-zero, so do not compare this
  // setting with 1.
  EXPECT_EQ(StoredDword(u"UseTwoPane"), 8u);
}

TEST_F(PropertyTest, ValueOfWrongTypeOrSizeTakesTheDefault) {
  struct Case {
    const char* value;
    RegValue stored;
    std::function<void(const Property&)> check;
  };
  // Each pair lies on either side of a length limit. The terminator counts too: 31 units plus the
  // terminator fill 32 places and are accepted, while 32 units are one too many. The limits are
  // 256 places for the date format and 260 for the note and the root folder.
  const std::u16string s31(31, u'f'), s32(32, u'f'), s255(255, u'd'), s256(256, u'd');
  const std::u16string s259(259, u'p'), s260(260, u'p');
  // A fingerprint must have exactly 33 bytes; one of 32 is refused, not padded.
  std::vector<std::uint8_t> print33(33, 0x11), print32(32, 0x11);
  // A value that does not fit is dropped whole and replaced by the default, never cut to size.
  // Numbers are converted instead: 0xFFFFFFF4 is read as the signed size -12, and of the quality
  // 0x1205 only the low byte, 5, is kept.
  const Case cases[] = {
      {"Tabstop", StringValue(u"4"), [](const Property& p) { EXPECT_EQ(p.tabstop, 8); }},
      {"Tabstop", BinaryValue({4, 0, 0, 0}), [](const Property& p) { EXPECT_EQ(p.tabstop, 8); }},
      {"Tabstop", DwordValue(4), [](const Property& p) { EXPECT_EQ(p.tabstop, 4); }},
      {"UseTwoPane", StringValue(u"0"), [](const Property& p) { EXPECT_EQ(p.useTwoPane, 1u); }},
      {"SelectViewFontSize", DwordValue(0xFFFFFFF4u),
       [](const Property& p) { EXPECT_EQ(p.selectViewFontSize, -12); }},
      {"SelectViewFontQuality", DwordValue(0x1205),
       [](const Property& p) { EXPECT_EQ(p.selectViewFontQuality, 5); }},
      {"SelectViewFontName", StringValue(s31),
       [&](const Property& p) { EXPECT_EQ(p.selectViewFontName, s31); }},
      {"SelectViewFontName", StringValue(s32),
       [](const Property& p) { EXPECT_EQ(p.selectViewFontName, u""); }},
      {"DetailsViewFontName", DwordValue(0x41),
       [](const Property& p) { EXPECT_EQ(p.detailsViewFontName, u""); }},
      {"DateFormat1", StringValue(s255),
       [&](const Property& p) { EXPECT_EQ(p.dateFormat1, s255); }},
      {"DateFormat1", StringValue(s256),
       [](const Property& p) { EXPECT_EQ(p.dateFormat1, u"%y/%M/%d"); }},
      {"DefaultNote", StringValue(s259),
       [&](const Property& p) { EXPECT_EQ(p.defaultNote, s259); }},
      {"DefaultNote", StringValue(s260), [](const Property& p) { EXPECT_EQ(p.defaultNote, u""); }},
      {"TopDir", StringValue(s260),
       [](const Property& p) { EXPECT_EQ(p.topDir, DefaultTopDir()); }},
      {"FingerPrint", BinaryValue(print33),
       [](const Property& p) {
         EXPECT_TRUE(p.fingerPrintPresent);
         EXPECT_EQ(p.fingerPrint[32], 0x11);
       }},
      {"FingerPrint", BinaryValue(print32),
       [](const Property& p) {
         EXPECT_FALSE(p.fingerPrintPresent);
         EXPECT_EQ(p.fingerPrint[0], 0);
       }},
      {"FingerPrint", StringValue(std::u16string(15, u'x')),  // 32 bytes, wrong type
       [](const Property& p) { EXPECT_FALSE(p.fingerPrintPresent); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " (" + std::to_string(c.stored.data.size()) + " bytes)");
    TearDown();
    SetUp();
    Put(FromUtf8(c.value), c.stored);
    Property p;
    // A fingerprint from an earlier run must not survive a bad value.
    p.fingerPrintPresent = true;
    // With the array filled beforehand, the zero expected after a bad value proves that Load
    // cleared it.
    p.fingerPrint.fill(0xEE);
    LoadFresh(&p);
    c.check(p);
  }
}

TEST_F(PropertyTest, OverrideRootWinsAndBecomesTheStoredRoot) {
  Put(u"TopDir", StringValue(u"\\Stored"));
  Put(u"PassTimeOut", DwordValue(5));
  Property p;
  // The text ends in three backslashes, and all of them are trimmed.
  ASSERT_TRUE(p.SetOverrideRoot(u"\\Notes\\Work\\\\\\"));
  ASSERT_TRUE(p.overrideRoot.has_value());
  EXPECT_EQ(Show(*p.overrideRoot), "\\Notes\\Work");
  EXPECT_FALSE(LoadFresh(&p));
  EXPECT_EQ(Show(p.topDir), "\\Notes\\Work");
  ASSERT_TRUE(p.Save());
  // Saving with an override replaces the stored root for good: "\Stored" is gone from the
  // registry.
  EXPECT_EQ(Show(StoredString(u"TopDir")), "\\Notes\\Work");

  // The last option wins; with an override root a missing TopDir is no first run.
  TearDown();
  SetUp();
  Put(u"PassTimeOut", DwordValue(5));
  Property q;
  ASSERT_TRUE(q.SetOverrideRoot(u"\\First"));
  ASSERT_TRUE(q.SetOverrideRoot(u"\\Second\\"));
  EXPECT_FALSE(LoadFresh(&q));
  EXPECT_EQ(Show(q.topDir), "\\Second");

  Property r;
  ASSERT_TRUE(r.SetOverrideRoot(u"\\"));
  // A lone backslash is trimmed to the empty text, yet an override is still set. The "absent"
  // fallback tells these two states apart.
  EXPECT_EQ(Show(r.overrideRoot.value_or(u"absent")), "");
}

TEST_F(PropertyTest, FontsFollowTheSettings) {
  Property p;
  p.selectViewFontSize = -1;
  p.selectViewFontName = u"Ignored";
  // Size -1 means no font of its own, even though a name is set.
  EXPECT_FALSE(p.CreateTreeFont().has_value());

  p.detailsViewFontName = u"DejaVu Sans Mono";
  p.detailsViewFontSize = 13;
  p.detailsViewFontQuality = 5;
  auto font = p.CreateEditorFont();
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->face, u"DejaVu Sans Mono");
  EXPECT_EQ(font->height, 13);
  EXPECT_EQ(font->quality, 5);
  EXPECT_TRUE(font->antialias);

  p.selectViewFontSize = 0;
  p.selectViewFontQuality = 3;
  font = p.CreateTreeFont();
  ASSERT_TRUE(font.has_value());
  // Size 0 still gives a font, with height 0, unlike -1. Quality 5 above turned antialiasing on;
  // quality 3 leaves it off.
  EXPECT_EQ(font->height, 0);
  EXPECT_FALSE(font->antialias);
}

// One save of the history: entries is what the box holds before, newText is what was typed, and
// stored is what must be read back. The limit counts the old entries looked at, without the new
// text.
struct HistoryCase {
  const char* name;
  std::vector<std::u16string> entries;
  std::u16string newText;
  int limit;
  std::vector<std::u16string> stored;
};

// gtest finds this overload by its parameter type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

// Numbered(3) gives e0, e1, e2.
std::vector<std::u16string> Numbered(int count) {
  std::vector<std::u16string> v;
  for (int i = 0; i < count; ++i) v.push_back(u"e" + ToU16(i));
  return v;
}

std::vector<std::u16string> Concat(std::vector<std::u16string> a,
                                   const std::vector<std::u16string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HistoryTest : public PropertyTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryTest, StoresNewTextFirstWithoutItsDuplicate) {
  const HistoryCase& c = GetParam();
  HistoryList box;
  box.entries = c.entries;
  // Only the registry is checked afterwards, through a second list, so the result does not depend
  // on what the box holds.
  ASSERT_TRUE(SaveHistory(box, u"SearchHistory", c.newText, c.limit));

  HistoryList loaded;
  LoadHistory(&loaded, u"SearchHistory");
  std::vector<std::string> got, want;
  for (auto& s : loaded.entries) got.push_back(Show(s));
  for (auto& s : c.stored) want.push_back(Show(s));
  EXPECT_EQ(got, want);
  // Loading a list that is not empty selects its first entry, which is the newest.
  EXPECT_EQ(loaded.selected, 0);
}

// With twelve entries and a limit of 10, "n" is followed by e0 to e9, eleven in all. A duplicate
// inside the limit still uses up a place: typing "E3" drops e3 and does not bring in e10, leaving
// ten. Case is ignored for ASCII letters only, so the two spellings with an umlaut both stay.
// Empty texts, typed or old, are not written, since one would end the stored list.
const HistoryCase kHistoryCases[] = {
    {"CaseInsensitiveDuplicate", {u"ABC", u"x", u"y"}, u"abc", 10, {u"abc", u"x", u"y"}},
    {"EmptyBox", {}, u"first", 10, {u"first"}},
    {"TwelveEntriesLimitTen", Numbered(12), u"n", 10, Concat({u"n"}, Numbered(10))},
    {"DuplicateInsideTheLimit",
     Numbered(12),
     u"E3",
     10,
     {u"E3", u"e0", u"e1", u"e2", u"e4", u"e5", u"e6", u"e7", u"e8", u"e9"}},
    {"DuplicateBeyondTheLimit", Numbered(12), u"e11", 8, Concat({u"e11"}, Numbered(8))},
    {"NonAsciiCaseIsKept", {u"\u00C4rger"}, u"\u00E4rger", 8, {u"\u00E4rger", u"\u00C4rger"}},
    {"EmptyEntriesWouldEndTheList", {u"a", u"", u"b"}, u"", 10, {u"a", u"b"}},
};

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, HistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(PropertyTest, MissingHistoryLeavesTheBoxAlone) {
  HistoryList box;
  LoadHistory(&box, u"TopDirHistory");
  EXPECT_TRUE(box.entries.empty());
  // With nothing stored, the selection stays at -1 and does not become 0 as after a successful
  // load.
  EXPECT_EQ(box.selected, -1);
}

TEST_F(PropertyTest, StringListRoundTripAndRawForms) {
  std::vector<std::u16string> list;
  EXPECT_FALSE(LoadStringList(u"BookMark", &list));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  const std::vector<std::u16string> marks = {u"nerlo://default/a.txt",
                                             u"nerlo://default/Ordner \u00FC/b.chi"};
  ASSERT_TRUE(SaveStringList(u"BookMark", marks));
  RegValue raw;
  ASSERT_TRUE(Has(u"BookMark", &raw));
  EXPECT_EQ(raw.type, REG_BINARY);
  // Each string is followed by a NUL and the list by one more, at two bytes a unit: (21 + 1 + 30 +
  // 1 + 1) * 2 = 108 bytes.
  EXPECT_EQ(raw.data.size(), (marks[0].size() + 1 + marks[1].size() + 1 + 1) * 2);
  ASSERT_TRUE(LoadStringList(u"BookMark", &list));
  EXPECT_EQ(list, marks);

  struct Raw {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::u16string> list;
  };
  // What the reader accepts from foreign data: a last string without its terminator still counts,
  // and an odd last byte is taken as the low half of a unit whose high half is 0. Anything after
  // an empty string is ignored, so "b" is lost in the last case.
  const Raw raws[] = {
      {"just the end mark", {0, 0}, {}},
      {"empty value", {}, {}},
      {"no end mark", {'a', 0, 0, 0, 'b', 0}, {u"a", u"b"}},
      {"odd byte count", {'a', 0, 'b'}, {u"ab"}},
      {"stops at the first empty string", {'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0}, {u"a"}},
  };
  for (const Raw& r : raws) {
    SCOPED_TRACE(r.name);
    Put(u"BookMark", BinaryValue(r.bytes));
    // The vector still holds the previous case's strings, so the comparison also shows that
    // loading replaces them.
    ASSERT_TRUE(LoadStringList(u"BookMark", &list));
    EXPECT_EQ(list, r.list);
  }
  Put(u"BookMark", DwordValue(0x41));
  EXPECT_FALSE(LoadStringList(u"BookMark", &list));
}

TEST_F(PropertyTest, WindowPlacementRoundTrip) {
  WindowRect rect{10, 20, 810, 620};
  ASSERT_TRUE(WriteWindowPlacement(rect, 250));
  // Two zeros come first, then left, top, right, bottom and the split position. The reader skips
  // the first two, as the case starting with "9,9" below shows.
  EXPECT_EQ(Show(StoredString(u"WinSize2")), "0,0,10,20,810,620,250");
  WindowRect got;
  int split = 0;
  ASSERT_TRUE(ReadWindowPlacement(&got, &split));
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.top, 20);
  EXPECT_EQ(got.right, 810);
  EXPECT_EQ(got.bottom, 620);
  EXPECT_EQ(split, 250);
}

TEST_F(PropertyTest, WindowPlacementReadRules) {
  struct Case {
    const char* name;
    RegValue stored;
    bool ok;
    WindowRect rect;
    int split;
  };
  // Blanks and a sign may stand before a number, but a blank before a comma makes the text
  // invalid. Only left and top are raised to 0 when negative: -5,-7,-3,-4,-1 is read as 0, 0, -3,
  // -4 and a split of -1.
  const Case cases[] = {
      {"seven numbers", StringValue(u"9,9,1,2,3,4,5"), true, {1, 2, 3, 4}, 5},
      {"negative left and top read as 0",
       StringValue(u"0,0,-5,-7,-3,-4,-1"),
       true,
       {0, 0, -3, -4},
       -1},
      {"blanks before numbers", StringValue(u" 0, 0, 1, +2,3,4,5"), true, {1, 2, 3, 4}, 5},
      {"text after the seventh is ignored",
       StringValue(u"0,0,1,2,3,4,5,6x"),
       true,
       {1, 2, 3, 4},
       5},
      {"six numbers", StringValue(u"0,0,1,2,3,4"), false, {}, 0},
      {"blank before a comma", StringValue(u"0 ,0,1,2,3,4,5"), false, {}, 0},
      {"not a number", StringValue(u"0,0,a,2,3,4,5"), false, {}, 0},
      {"empty", StringValue(u""), false, {}, 0},
      {"stored as a number", DwordValue(7), false, {}, 0},
      {"stored as binary", BinaryValue({'0', 0, ',', 0}), false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(u"WinSize2", c.stored);
    // Values that no case contains, so that a failed read which wrote to its outputs would be
    // seen.
    WindowRect rect{111, 222, 333, 444};
    int split = 555;
    // Clears the error left by an earlier case, which could otherwise make the check for
    // ERROR_INVALID_DATA pass by accident.
    SetLastError(ERROR_SUCCESS);
    bool ok = ReadWindowPlacement(&rect, &split);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(rect.left, c.rect.left);
      EXPECT_EQ(rect.top, c.rect.top);
      EXPECT_EQ(rect.right, c.rect.right);
      EXPECT_EQ(rect.bottom, c.rect.bottom);
      EXPECT_EQ(split, c.split);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
      EXPECT_EQ(rect.left, 111);  // the caller's defaults stay
      EXPECT_EQ(split, 555);
    }
  }
  TearDown();
  SetUp();
  WindowRect rect;
  int split = 0;
  EXPECT_FALSE(ReadWindowPlacement(&rect, &split));
  // A missing value gives a different error from an unusable one, so a caller can tell a first
  // start from damaged data.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace

namespace {

TEST_F(PropertyTest, UnreadableRegistryLeavesFieldsAsConstructed) {
  // A folder where the registry file should be: the key cannot be opened.
  MakeHostDir("registry.reg");
  Property p;
  // Set to true beforehand to show that a failed Load does not write the flag.
  bool first = true;
  EXPECT_FALSE(p.Load(&first));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(first);  // untouched; the caller treats the run as a first run
  // These are the constructor's empty and zero values: when the key cannot be opened, Load does
  // not fill in the defaults either.
  EXPECT_EQ(p.topDir, u"");
  EXPECT_EQ(p.passTimeOut, 0);
  EXPECT_EQ(p.useTwoPane, 0u);
  EXPECT_FALSE(p.Save());
  EXPECT_FALSE(p.SaveWrapText());
  p.SetTwoPanes(true);
  // The field changes even though the value cannot be stored, so the setting still holds for this
  // object.
  EXPECT_EQ(p.useTwoPane, 8u);
  WindowRect rect;
  int split = 0;
  EXPECT_FALSE(ReadWindowPlacement(&rect, &split));
  EXPECT_FALSE(WriteWindowPlacement(rect, split));
  EXPECT_FALSE(SaveStringList(u"BookMark", {u"a"}));
}

}  // namespace
