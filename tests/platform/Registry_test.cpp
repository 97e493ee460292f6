/*
 * Checks the settings store that keeps registry keys and values in a text file of regedit's
 * format. Values set through a RegistryKey reach the file on Flush, Close or destruction, and a
 * key opened later reads them back. The fixture's store is registry.reg in the test's own folder,
 * so a test can inspect its bytes or plant a file before a key is created. Two parameterized
 * suites plant files: one damaged, one in several encodings, where a file not understood whole
 * must be backed up before it is replaced.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/TestSupport.h"

namespace {

constexpr char16_t kKey[] = u"Software\\marnwick\\Nerlo";

class RegistryTest : public TempDirTest {
 protected:
  std::string File() const { return ReadHostFile("registry.reg"); }
};

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveClosingAndReopening) {
  // Backslashes and quotes need escapes in the file, the accented and Japanese letters take two
  // and three bytes in UTF-8, and the last character is a surrogate pair in UTF-16.
  const std::u16string tricky = u"C:\\path \"quoted\" \u00E9t\u00E9 \u30E1\u30E2 \U0001F4DD";
  {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    EXPECT_TRUE(key.SetString(u"TopDir", tricky));
    EXPECT_TRUE(key.SetString(u"Empty", u""));
    // A raw line break would end the value's line in the file, so the text has to be stored in
    // another form; the search for '\r' below checks that no CR gets there.
    EXPECT_TRUE(key.SetString(u"Lines", u"one\r\ntwo"));
    EXPECT_TRUE(key.SetDword(u"PassTimeOut", 10));
    EXPECT_TRUE(key.SetDword(u"Max", 0xFFFFFFFFu));
    EXPECT_TRUE(key.SetBinary(u"Fingerprint", {0x01, 0xFF, 0x00, 0x7A}));
    EXPECT_TRUE(key.SetBinary(u"None", {}));
    // Three bytes are no whole number of UTF-16 units, so this value cannot be written as quoted
    // text without loss; type and bytes must still come back as given.
    EXPECT_TRUE(key.Set(u"Odd", RegValue{REG_SZ, {0x41, 0x00, 0x42}}));
    EXPECT_TRUE(key.Close());
  }
  const std::string file = File();
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n",
                       0),
            0u)
      << file;
  EXPECT_NE(file.find("\"PassTimeOut\"=dword:0000000a\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Fingerprint\"=hex:01,ff,00,7a\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"TopDir\"=\"C:\\\\path \\\"quoted\\\" \xC3\xA9t\xC3\xA9"),
            std::string::npos)
      << file;
  EXPECT_EQ(file.find('\r'), std::string::npos);

  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  std::u16string text;
  ASSERT_TRUE(key.QueryString(u"TopDir", &text));
  EXPECT_EQ(text, tricky);
  ASSERT_TRUE(key.QueryString(u"Empty", &text));
  EXPECT_EQ(text, u"");
  ASSERT_TRUE(key.QueryString(u"Lines", &text));
  EXPECT_EQ(text, u"one\r\ntwo");
  DWORD number = 0;
  ASSERT_TRUE(key.QueryDword(u"PassTimeOut", &number));
  EXPECT_EQ(number, 10u);
  ASSERT_TRUE(key.QueryDword(u"Max", &number));
  EXPECT_EQ(number, 0xFFFFFFFFu);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(key.QueryBinary(u"Fingerprint", &bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x01, 0xFF, 0x00, 0x7A}));
  ASSERT_TRUE(key.QueryBinary(u"None", &bytes));
  EXPECT_TRUE(bytes.empty());
  RegValue odd;
  ASSERT_TRUE(key.Query(u"Odd", &odd));
  EXPECT_EQ(odd.type, REG_SZ);
  EXPECT_EQ(odd.data, (std::vector<std::uint8_t>{0x41, 0x00, 0x42}));

  // Typed queries refuse absent values and values of another type.
  EXPECT_FALSE(key.QueryDword(u"TopDir", &number));
  EXPECT_FALSE(key.QueryString(u"PassTimeOut", &text));
  EXPECT_FALSE(key.QueryBinary(u"Missing", &bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Names are case-insensitive, as in the registry.
  EXPECT_TRUE(key.QueryDword(u"passtimeout", &number));
}

TEST_F(RegistryTest, FileIsPrivateAndParentFoldersAreMade) {
  setenv("NERLO_REGISTRY", (hostDir + "/config/marnwick/Nerlo.reg").c_str(), 1);
  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  ASSERT_TRUE(key.SetDword(u"A", 1));
  ASSERT_TRUE(key.Flush());
  struct stat st {};
  ASSERT_EQ(stat((hostDir + "/config/marnwick/Nerlo.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, KeysOpenedOneAfterAnotherSeeEachOthersValues) {
  RegistryKey first;
  ASSERT_TRUE(first.Create(kKey));
  ASSERT_TRUE(first.SetDword(u"A", 1));
  ASSERT_TRUE(first.Flush());

  RegistryKey second;
  ASSERT_TRUE(second.Create(u"Software\\marnwick\\Other"));
  ASSERT_TRUE(second.SetDword(u"B", 2));
  // B reaches the file after `first` was opened, so a Close that wrote only what `first` knew from
  // the start would lose it.
  ASSERT_TRUE(second.Close());

  // `first` writes again: the other key's value stays in the file.
  ASSERT_TRUE(first.SetDword(u"C", 3));
  ASSERT_TRUE(first.Close());
  RegistryKey check;
  ASSERT_TRUE(check.Create(u"Software\\marnwick\\Other"));
  DWORD value = 0;
  EXPECT_TRUE(check.QueryDword(u"B", &value));
  EXPECT_EQ(value, 2u);
  ASSERT_TRUE(check.Create(kKey));
  EXPECT_TRUE(check.QueryDword(u"A", &value));
  EXPECT_TRUE(check.QueryDword(u"C", &value));
  EXPECT_TRUE(check.Delete(u"A"));
  EXPECT_FALSE(check.Delete(u"A"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesAreWrittenOnDestructionOnlyWhenChanged) {
  {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    EXPECT_TRUE(key.Flush());  // nothing changed: no file
  }
  EXPECT_FALSE(HostExists("registry.reg"));
  {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    // Neither Flush nor Close follows: the destructor has to write this value.
    ASSERT_TRUE(key.SetString(u"S", u"x"));
  }
  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  std::u16string text;
  EXPECT_TRUE(key.QueryString(u"S", &text));
}

struct DamagedCase {
  const char* what;
  std::string file;
  // Values expected to be read, as "name=dword" for brevity.
  std::vector<std::pair<std::u16string, DWORD>> dwords;
};

class DamagedRegistryTest : public RegistryTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

// Damage must not keep the key from opening. The listed values are read before and after a
// rewrite, which shows that the new file kept what had been understood.
TEST_P(DamagedRegistryTest, ReadsWhatParsesAndWritesAWholeFile) {
  const DamagedCase& c = GetParam();
  WriteHostFile("registry.reg", c.file);
  {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    for (const auto& [name, expected] : c.dwords) {
      DWORD value = 0;
      EXPECT_TRUE(key.QueryDword(name, &value)) << std::string(name.begin(), name.end());
      EXPECT_EQ(value, expected);
    }
    // An unchanged key writes nothing, so a new value is set to make Close replace the damaged
    // file.
    ASSERT_TRUE(key.SetDword(u"Fresh", 7));
    ASSERT_TRUE(key.Close());
  }
  // The new file is whole and valid: every line is a header, a section or
  // a value line, and the values come back.
  const std::string file = File();
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u) << file;
  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  DWORD value = 0;
  EXPECT_TRUE(key.QueryDword(u"Fresh", &value));
  for (const auto& [name, expected] : c.dwords) {
    EXPECT_TRUE(key.QueryDword(name, &value));
    EXPECT_EQ(value, expected);
  }
  size_t start = 0;
  while (start < file.size()) {
    const size_t end = file.find('\n', start);
    // This assertion also ends the loop: with `end` at npos, end + 1 would wrap to 0 and the walk
    // would start over for ever.
    ASSERT_NE(end, std::string::npos) << "last line without LF";
    const std::string line = file.substr(start, end - start);
    // '@' begins the line of a key's unnamed value. A wrapped hex value would go on in a line that
    // starts with spaces and fail here, so a value that was read wrapped may not be written back
    // that way.
    EXPECT_TRUE(line.empty() || line[0] == '[' || line[0] == '"' || line[0] == '@' ||
                line.rfind("Windows Registry", 0) == 0)
        << line;
    start = end + 1;
  }
}

const char kSection[] = "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]";

// The binary junk is given its length of 8 because the NUL at its start would otherwise end the
// string. Among the broken lines, xyz and 0g are no hex, D has no closing quote, E has no value
// and one line has no name, yet A before them and F after them (0000000f, 15) are read. In the
// case of values outside any section, dword:3 must be accepted with fewer than eight digits.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRegistryTest,
    ::testing::Values(
        DamagedCase{"empty", "", {}},
        DamagedCase{"header only", "Windows Registry Editor Version 5.00", {}},
        DamagedCase{"binary junk", std::string("\x00\x01\xFF[\n\"=\n", 8), {}},
        DamagedCase{"no header", std::string(kSection) + "\n\"A\"=dword:00000001\n", {{u"A", 1}}},
        DamagedCase{"CR LF and broken lines",
                    std::string("Windows Registry Editor Version 5.00\r\n\r\n") + kSection +
                        "\r\n\"A\"=dword:00000001\r\n\"B\"=dword:xyz\r\n\"C\"=hex:0g\r\n"
                        "\"D\"=\"unterminated\r\n\"E\"\r\n=dword:5\r\n\"F\"=dword:0000000f\r\n",
                    {{u"A", 1}, {u"F", 15}}},
        DamagedCase{"cut in the middle",
                    std::string("Windows Registry Editor Version 5.00\n\n") + kSection +
                        "\n\"A\"=dword:00000002\n\"B\"=hex:01,0",
                    {{u"A", 2}}},
        DamagedCase{"values outside any section or key",
                    "\"X\"=dword:00000001\n[HKEY_LOCAL_MACHINE\\Software]\n\"Y\"=dword:1\n"
                    "[broken\n" +
                        std::string(kSection) + "\n\"A\"=dword:3\n",
                    {{u"A", 3}}},
        DamagedCase{"wrapped hex and comments",
                    std::string(kSection) + "\n; a comment\n\"H\"=hex:01,02,\\\n  03\n"
                                            "\"A\"=dword:00000004\n",
                    {{u"A", 4}}}),
    [](const auto& testInfo) {
      // Test names may hold only letters, digits and underscores, so "CR LF and broken lines"
      // becomes CR_LF_and_broken_lines. Two cases whose texts differ only in punctuation would
      // clash.
      std::string name;
      for (const char* p = testInfo.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST_F(RegistryTest, Utf16FileWithByteOrderMarkIsRead) {
  // The leading U+FEFF becomes the bytes FF FE, the little-endian mark. The hex value is wrapped
  // before CR LF, so its halves must be joined into four bytes.
  const std::u16string text =
      u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\r\n"
      u"\"TopDir\"=\"\\\\home\\\\ann\\\\\u30E1\u30E2\"\r\n"
      u"\"N\"=dword:0000002a\r\n"
      u"\"B\"=hex:de,ad,\\\r\n  be,ef\r\n";
  std::string raw;
  for (char16_t c : text) {
    raw.push_back(static_cast<char>(c & 0xFF));
    raw.push_back(static_cast<char>(c >> 8));
  }
  WriteHostFile("registry.reg", raw);
  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  std::u16string value;
  ASSERT_TRUE(key.QueryString(u"TopDir", &value));
  EXPECT_EQ(value, u"\\home\\ann\\\u30E1\u30E2");
  DWORD n = 0;
  ASSERT_TRUE(key.QueryDword(u"N", &n));
  EXPECT_EQ(n, 42u);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(key.QueryBinary(u"B", &bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(RegistryTest, FileLocationFollowsTheEnvironment) {
  EXPECT_EQ(RegistryFilePath(), hostDir + "/registry.reg");
  unsetenv("NERLO_REGISTRY");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied because a later setenv or unsetenv may invalidate the pointer from getenv.
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(RegistryFilePath(), "/cfg/marnwick/Nerlo.reg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryFilePath(), std::string(std::getenv("HOME")) + "/.config/marnwick/Nerlo.reg");
  if (oldConfig) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(RegistryTest, ClosedKeyRefusesCalls) {
  // No Create has been called, so the key is not open and the calls below must fail.
  RegistryKey key;
  EXPECT_FALSE(key.SetDword(u"A", 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(key.Flush());
  RegValue value;
  EXPECT_FALSE(key.Query(u"A", &value));
}

// Settings files in each encoding regedit and editors write, and damaged
// ones: what can be read is read, and a file that is not understood whole is
// kept beside the new one before it is first replaced, the user told once.
struct EncodedCase {
  const char* what;
  std::string file;
  std::u16string topDir;  // expected value of "TopDir"
  bool backup;            // a .bak is made at the first write
};

// Encodes the text unit by unit: U+30E1 gives 30 E1 in big-endian and E1 30 in little-endian. A
// lone surrogate goes through unchanged, which one of the cases relies on.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark) {
  std::string raw;
  if (mark) raw = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF);
    const char hi = static_cast<char>(c >> 8);
    raw += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return raw;
}

// Same content as kRegUtf8, with CR LF line ends. Both must stay above kEncodedCases, because
// globals in one file are initialized in order of definition.
const std::u16string kRegText =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\r\n"
    u"\"TopDir\"=\"\\\\home\\\\ann\\\\\u30E1\u30E2\"\r\n"
    u"\"BookMark\"=dword:00000003\r\n";
const std::string kRegUtf8 =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"
    "\"TopDir\"=\"\\\\home\\\\ann\\\\\xE3\x83\xA1\xE3\x83\xA2\"\n"
    "\"BookMark\"=dword:00000003\n";

// Another encoding alone is no damage, so the first three need no backup. The byte E9 is not valid
// UTF-8 where it stands and is read as the lone surrogate U+DCE9 (0xDC00 + 0xE9): the value is
// still returned, but the file counts as not whole. A section of another hive brings a backup too,
// although it is well formed.
const EncodedCase kEncodedCases[] = {
    {"utf8", kRegUtf8, u"\\home\\ann\\\u30E1\u30E2", false},
    {"utf16le without mark", Utf16(kRegText, false, false), u"\\home\\ann\\\u30E1\u30E2", false},
    {"utf16be with mark", Utf16(kRegText, true, true), u"\\home\\ann\\\u30E1\u30E2", false},
    {"latin1 byte in utf8",
     "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n\"TopDir\"=\"\\\\home\\\\caf\xE9\"\n"
     "\"BookMark\"=dword:00000003\n",
     u"\\home\\caf\xDCE9", true},
    {"damaged line", kRegUtf8 + "\"Broken\"=dword:xyz\n", u"\\home\\ann\\\u30E1\u30E2", true},
    {"another hive", kRegUtf8 + "[HKEY_LOCAL_MACHINE\\Software\\x]\n\"Y\"=dword:1\n",
     u"\\home\\ann\\\u30E1\u30E2", true},
    {"lone surrogate in utf16", Utf16(kRegText + u"\"Z\"=\"\xD800\"\r\n", false, true),
     u"\\home\\ann\\\u30E1\u30E2", true},
};

class EncodedRegistryTest : public RegistryTest, public ::testing::WithParamInterface<EncodedCase> {
 protected:
  void TearDown() override {
    // The notifier holds a reference to a local of the test body, which is gone by now, so it must
    // not stay installed.
    SetRegistryBackupNotifier(nullptr);
    RegistryTest::TearDown();
  }
};

TEST_P(EncodedRegistryTest, ReadsTheFileAndKeepsABackupWhenNotWhole) {
  const EncodedCase& c = GetParam();
  WriteHostFile("registry.reg", c.file);
  std::vector<std::string> told;
  SetRegistryBackupNotifier([&](const std::string& path) { told.push_back(path); });
  // The first round replaces the planted file, after a backup if needed. The second opens the file
  // just written, which is whole, so it must neither make another backup nor tell the user again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    std::u16string topDir;
    ASSERT_TRUE(key.QueryString(u"TopDir", &topDir));
    EXPECT_EQ(topDir, c.topDir);
    DWORD bookmark = 0;
    // BookMark stands after TopDir in the file, so this shows that reading goes on past a bad
    // byte.
    ASSERT_TRUE(key.QueryDword(u"BookMark", &bookmark));
    EXPECT_EQ(bookmark, 3u);
    // The number differs in each round, so Close has a change to write both times.
    ASSERT_TRUE(key.SetDword(u"Round", round));
    ASSERT_TRUE(key.Close());
  }
  // Told once, about the one backup, which holds the old bytes.
  const std::string backup = hostDir + "/registry.reg.bak";
  if (c.backup) {
    EXPECT_EQ(told, std::vector<std::string>{backup});
    EXPECT_EQ(ReadHostFile("registry.reg.bak"), c.file);
    struct stat st {};
    ASSERT_EQ(stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  } else {
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(HostExists("registry.reg.bak"));
  }
  EXPECT_FALSE(HostExists("registry.reg.bak.2"));
}

INSTANTIATE_TEST_SUITE_P(Files, EncodedRegistryTest, ::testing::ValuesIn(kEncodedCases),
                         [](const auto& testInfo) {
                           std::string name;
                           for (const char* p = testInfo.param.what; *p; ++p) {
                             name += std::isalnum(*p) ? *p : '_';
                           }
                           return name;
                         });

// An earlier backup is never overwritten; a backup that cannot be made
// leaves the old file in place.
TEST_F(RegistryTest, BackupTakesAFreeNameAndItsFailureKeepsTheOldFile) {
  const std::string damaged = kRegUtf8 + "junk\n";
  WriteHostFile("registry.reg", damaged);
  WriteHostFile("registry.reg.bak", "older");
  {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kKey));
    ASSERT_TRUE(key.SetDword(u"A", 1));
    ASSERT_TRUE(key.Close());
  }
  EXPECT_EQ(ReadHostFile("registry.reg.bak"), "older");
  EXPECT_EQ(ReadHostFile("registry.reg.bak.2"), damaged);

  WriteHostFile("registry.reg", damaged);
  // The names .bak and .bak.2 are taken by files, and folders now take 3 to 99, so no name is left
  // to try and the backup fails.
  for (int n = 3; n < 100; ++n) MakeHostDir("registry.reg.bak." + std::to_string(n));
  RegistryKey key;
  ASSERT_TRUE(key.Create(kKey));
  ASSERT_TRUE(key.SetDword(u"A", 2));
  // Without a backup the write must be refused, since replacing the file would destroy the only
  // copy of the part that was not understood.
  EXPECT_FALSE(key.Flush());
  EXPECT_EQ(File(), damaged);
}

}  // namespace
