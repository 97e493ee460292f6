#include "settings/Property.h"

#include <utility>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Registry.h"
#include "settings/MessageTable.h"

namespace {

constexpr std::int32_t kDefaultPassTimeOut = 5;
constexpr std::int32_t kSystemFontSize = -1;
constexpr std::int32_t kDefaultTabstop = 8;
constexpr std::u16string_view kDefaultDateFormat1 = u"%y/%M/%d";
constexpr std::u16string_view kDefaultDateFormat2 = u"%h:%m:%s";
constexpr std::u16string_view kWinSize2 = u"WinSize2";

// The text a fixed buffer of `maxChars` characters (plus terminator) holds:
// up to the first NUL, at most `maxChars`.
std::u16string_view BufferText(std::u16string_view text, std::size_t maxChars) {
  if (std::size_t nul = text.find(u'\0'); nul != std::u16string_view::npos)
    text = text.substr(0, nul);
  return text.substr(0, maxChars);
}

// The characters of a string value's UTF-16 LE data, up to the first zero
// character.
std::u16string StringData(const RegValue& value) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

// One value of the settings key, the key closed again at once. False, with
// the registry's error kept, when the key cannot be opened or the value is
// missing.
bool QuerySettingsValue(std::u16string_view name, RegValue* value) {
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;
  bool found = key.Query(name, value);
  DWORD error = GetLastError();
  key.Close();
  if (!found) {
    SetLastError(error);
    return false;
  }
  return true;
}

// A string value read into a buffer of maxChars + 1 characters. A value that
// is missing, of another type or too large for the buffer counts as missing.
bool ReadString(const RegistryKey& key, std::u16string_view name, std::size_t maxChars,
                std::u16string* out) {
  RegValue value;
  if (!key.Query(name, &value)) return false;
  if (value.type != REG_SZ || value.data.size() > (maxChars + 1) * 2) return false;
  *out = StringData(value);
  return true;
}

bool ReadDword(const RegistryKey& key, std::u16string_view name, DWORD* out) {
  RegValue value;
  if (!key.Query(name, &value)) return false;
  if (value.type != REG_DWORD || value.data.size() != 4) return false;
  *out = DWORD(value.data[0]) | DWORD(value.data[1]) << 8 | DWORD(value.data[2]) << 16 |
         DWORD(value.data[3]) << 24;
  return true;
}

void ReadString(const RegistryKey& key, std::u16string_view name, std::size_t maxChars,
                std::u16string* out, std::u16string_view fallback) {
  if (!ReadString(key, name, maxChars, out)) out->assign(fallback);
}

void ReadFlag(const RegistryKey& key, std::u16string_view name, DWORD* out, DWORD fallback) {
  if (!ReadDword(key, name, out)) *out = fallback;
}

void ReadInt(const RegistryKey& key, std::u16string_view name, std::int32_t* out,
             std::int32_t fallback) {
  DWORD v = 0;
  *out = ReadDword(key, name, &v) ? static_cast<std::int32_t>(v) : fallback;
}

// Only the low byte of the stored number is a font quality.
void ReadQuality(const RegistryKey& key, std::u16string_view name, std::uint8_t* out) {
  DWORD v = 0;
  *out = ReadDword(key, name, &v) ? static_cast<std::uint8_t>(v & 0xFF) : 0;
}

// Writes values one after the other and stops at the first failure, whose
// error code Finish reports after closing the key.
class Writer {
 public:
  explicit Writer(RegistryKey& key) : key_(key) {}
  void String(std::u16string_view name, std::u16string_view text, std::size_t maxChars) {
    if (ok_ && !key_.SetString(name, BufferText(text, maxChars))) Fail();
  }
  void Number(std::u16string_view name, DWORD value) {
    if (ok_ && !key_.SetDword(name, value)) Fail();
  }
  void Binary(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
    if (ok_ && !key_.SetBinary(name, bytes)) Fail();
  }
  // Closes the key (which writes the file); false with the first error.
  bool Finish() {
    bool closed = key_.Close();
    if (!ok_) {
      SetLastError(error_);
      return false;
    }
    return closed;
  }

 private:
  void Fail() {
    ok_ = false;
    error_ = GetLastError();
  }
  RegistryKey& key_;
  bool ok_ = true;
  DWORD error_ = ERROR_SUCCESS;
};

std::optional<FontDescription> MakeFont(const std::u16string& face, std::int32_t size,
                                        std::uint8_t quality) {
  if (size == kSystemFontSize) return std::nullopt;
  FontDescription font;
  font.face.assign(BufferText(face, Property::kFontNameLength));
  font.height = size;
  font.quality = quality;
  font.antialias = quality == Property::kClearTypeQuality;
  return font;
}

// One "%d" of swscanf: blanks, an optional sign, at least one digit.
bool ScanInt(std::u16string_view s, std::size_t* pos, long long* out) {
  std::size_t i = *pos;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n' ||
                          s[i] == u'\v' || s[i] == u'\f'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  std::size_t digits = i;
  unsigned long long v = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    v = v * 10 + (s[i] - u'0');
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;  // keeps absurd values from wrapping around
    ++i;
  }
  if (i == digits) return false;
  // Saturate at the 32-bit range the fields hold: a huge left or top edge
  // must not turn negative on the way into a LONG.
  const unsigned long long limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (v > limit) v = limit;
  *out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  *pos = i;
  return true;
}

}  // namespace

std::u16string DefaultTopDir() { return GetMyDocumentsFolder() + u"\\NerloRoot"; }

Property& Property::Instance() {
  static Property property;
  return property;
}

bool Property::Load(bool* firstRun) {
  // The first write over a settings file that was not understood whole keeps
  // its old bytes beside it; the user learns once where they are.
  SetRegistryBackupNotifier([](const std::string& backupPath) {
    ShowMessageBox(FormatW(Msg(kMsgSettingsKept), {FromUtf8(backupPath)}), u"Nerlo",
                   MB_OK | MB_ICONWARNING);
  });
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;

  bool first = false;
  if (overrideRoot) {
    topDir.assign(BufferText(*overrideRoot, kPathLength));
  } else if (!ReadString(key, u"TopDir", kPathLength, &topDir)) {
    topDir = DefaultTopDir();
    first = true;
  }

  RegValue print;
  if (key.Query(u"FingerPrint", &print) && print.type == REG_BINARY &&
      print.data.size() == kFingerPrintSize) {
    std::copy(print.data.begin(), print.data.end(), fingerPrint.begin());
    fingerPrintPresent = true;
  } else {
    fingerPrint.fill(0);
    fingerPrintPresent = false;
  }

  DWORD timeOut = 0;
  if (ReadDword(key, u"PassTimeOut", &timeOut)) {
    passTimeOut = static_cast<std::int32_t>(timeOut);
  } else {
    passTimeOut = kDefaultPassTimeOut;
    first = true;
  }

  ReadString(key, u"SelectViewFontName", kFontNameLength, &selectViewFontName, u"");
  ReadInt(key, u"SelectViewFontSize", &selectViewFontSize, kSystemFontSize);
  ReadQuality(key, u"SelectViewFontQuality", &selectViewFontQuality);
  ReadString(key, u"DetailsViewFontName", kFontNameLength, &detailsViewFontName, u"");
  ReadInt(key, u"DetailsViewFontSize", &detailsViewFontSize, kSystemFontSize);
  ReadQuality(key, u"DetailsViewFontQuality", &detailsViewFontQuality);
  ReadString(key, u"DateFormat1", kDateFormatLength, &dateFormat1, kDefaultDateFormat1);
  ReadString(key, u"DateFormat2", kDateFormatLength, &dateFormat2, kDefaultDateFormat2);
  ReadFlag(key, u"KeepCaret", &keepCaret, 0);
  ReadFlag(key, u"AutoSelectMode", &autoSelectMode, 1);
  ReadFlag(key, u"SingleClickMode", &singleClickMode, 1);
  ReadFlag(key, u"AppButton1", &appButton[0], 0);
  ReadFlag(key, u"AppButton2", &appButton[1], 0);
  ReadFlag(key, u"AppButton3", &appButton[2], 0);
  ReadFlag(key, u"AppButton4", &appButton[3], 0);
  ReadFlag(key, u"AppButton5", &appButton[4], 0);
  ReadInt(key, u"SipSizeDelta", &sipSizeDelta, 0);
  ReadInt(key, u"Tabstop", &tabstop, kDefaultTabstop);
  ReadFlag(key, u"UseTwoPane", &useTwoPane, 1);
  ReadFlag(key, u"SwitchWindowTitle", &switchWindowTitle, 1);
  ReadFlag(key, u"KeepTitle", &keepTitle, 0);
  ReadString(key, u"PropertyDir", kPathLength, &propertyDir, u"");
  ReadFlag(key, u"DisableExtraActionButton", &disableExtraActionButton, 0);
  ReadFlag(key, u"WrapText", &wrapText, 1);
  ReadFlag(key, u"OpenReadOnly", &openReadOnly, 0);
  ReadString(key, u"DefaultNote", kPathLength, &defaultNote, u"");
  ReadFlag(key, u"DisableSaveDlg", &disableSaveDlg, 0);
  ReadFlag(key, u"UseSoftwareAssoc", &useSoftwareAssoc, 0);
  ReadString(key, u"ExtApp1", kPathLength, &extApp1, u"");
  ReadString(key, u"ExtApp2", kPathLength, &extApp2, u"");
  ReadFlag(key, u"UseSafeFileName", &useSafeFileName, 0);

  key.Close();
  if (firstRun) *firstRun = first;
  return true;
}

bool Property::Save() {
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;
  Writer w(key);
  // The root in use: a root given on the command line becomes the stored one.
  w.String(u"TopDir", topDir, kPathLength);
  // A cleared fingerprint is left in the registry as it is.
  if (fingerPrintPresent) w.Binary(u"FingerPrint", {fingerPrint.begin(), fingerPrint.end()});
  w.Number(u"PassTimeOut", static_cast<DWORD>(passTimeOut));
  w.String(u"SelectViewFontName", selectViewFontName, kFontNameLength);
  w.String(u"DetailsViewFontName", detailsViewFontName, kFontNameLength);
  w.Number(u"SelectViewFontSize", static_cast<DWORD>(selectViewFontSize));
  w.Number(u"DetailsViewFontSize", static_cast<DWORD>(detailsViewFontSize));
  w.Number(u"SelectViewFontQuality", selectViewFontQuality);
  w.Number(u"DetailsViewFontQuality", detailsViewFontQuality);
  w.String(u"DateFormat1", dateFormat1, kDateFormatLength);
  w.String(u"DateFormat2", dateFormat2, kDateFormatLength);
  w.Number(u"KeepCaret", keepCaret);
  w.Number(u"AutoSelectMode", autoSelectMode);
  w.Number(u"SingleClickMode", singleClickMode);
  w.Number(u"AppButton1", appButton[0]);
  w.Number(u"AppButton2", appButton[1]);
  w.Number(u"AppButton3", appButton[2]);
  w.Number(u"AppButton4", appButton[3]);
  w.Number(u"AppButton5", appButton[4]);
  w.Number(u"SipSizeDelta", static_cast<DWORD>(sipSizeDelta));
  w.Number(u"Tabstop", static_cast<DWORD>(tabstop));
  w.Number(u"UseTwoPane", useTwoPane);
  w.Number(u"SwitchWindowTitle", switchWindowTitle);
  w.Number(u"KeepTitle", keepTitle);
  if (!BufferText(propertyDir, kPathLength).empty())
    w.String(u"PropertyDir", propertyDir, kPathLength);
  w.Number(u"DisableExtraActionButton", disableExtraActionButton);
  w.Number(u"OpenReadOnly", openReadOnly);
  w.String(u"DefaultNote", defaultNote, kPathLength);
  w.Number(u"DisableSaveDlg", disableSaveDlg);
  w.Number(u"UseSoftwareAssoc", useSoftwareAssoc);
  w.String(u"ExtApp1", extApp1, kPathLength);
  w.String(u"ExtApp2", extApp2, kPathLength);
  w.Number(u"UseSafeFileName", useSafeFileName);
  return w.Finish();
}

bool Property::SetOverrideRoot(std::u16string_view text) {
  std::u16string root(text);
  StripTrailingBackslashes(root);
  overrideRoot = std::move(root);
  return true;
}

bool Property::SaveWrapText() {
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;
  Writer w(key);
  w.Number(u"WrapText", wrapText);
  return w.Finish();
}

void Property::SetTwoPanes(bool flag) {
  // Turning two panes on stores 8, as the program always has; readers take
  // any non-zero value as on.
  useTwoPane = flag ? 8 : 0;
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return;
  Writer w(key);
  w.Number(u"UseTwoPane", useTwoPane);
  (void)w.Finish();
}

std::optional<FontDescription> Property::CreateTreeFont() const {
  return MakeFont(selectViewFontName, selectViewFontSize, selectViewFontQuality);
}

std::optional<FontDescription> Property::CreateEditorFont() const {
  return MakeFont(detailsViewFontName, detailsViewFontSize, detailsViewFontQuality);
}

bool ReadWindowPlacement(WindowRect* rect, int* split) {
  RegValue value;
  if (!QuerySettingsValue(kWinSize2, &value)) return false;
  std::u16string text;
  if (value.type == REG_SZ) text = StringData(value);
  // "%d,%d,%d,%d,%d,%d,%d": seven numbers or nothing; the first two are unused.
  long long n[7] = {};
  std::size_t pos = 0;
  bool ok = value.type == REG_SZ;
  for (int i = 0; ok && i < 7; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != u',') {
        ok = false;
        break;
      }
      ++pos;
    }
    ok = ScanInt(text, &pos, &n[i]);
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  rect->left = n[2] < 0 ? 0 : static_cast<LONG>(n[2]);
  rect->top = n[3] < 0 ? 0 : static_cast<LONG>(n[3]);
  rect->right = static_cast<LONG>(n[4]);
  rect->bottom = static_cast<LONG>(n[5]);
  *split = static_cast<int>(n[6]);
  return true;
}

bool WriteWindowPlacement(const WindowRect& rect, int split) {
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;
  std::u16string text =
      FormatW(u"%d,%d,%d,%d,%d,%d,%d", {0, 0, rect.left, rect.top, rect.right, rect.bottom, split});
  Writer w(key);
  w.String(kWinSize2, text, text.size());
  return w.Finish();
}

bool LoadStringList(std::u16string_view valueName, std::vector<std::u16string>* list) {
  RegValue value;
  if (!QuerySettingsValue(valueName, &value)) return false;
  if (value.type != REG_BINARY) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Whole characters plus one zero character, so that a list cut short
  // still ends.
  std::u16string chars((value.data.size() + 1) / 2 + 1, u'\0');
  for (std::size_t i = 0; i < value.data.size(); ++i)
    chars[i / 2] |= static_cast<char16_t>(value.data[i] << (i % 2 ? 8 : 0));
  list->clear();
  std::size_t pos = 0;
  while (pos < chars.size()) {
    std::size_t end = chars.find(u'\0', pos);
    if (end == pos) break;  // the empty string closes the list
    list->emplace_back(chars, pos, end - pos);
    pos = end + 1;
  }
  return true;
}

bool SaveStringList(std::u16string_view valueName, const std::vector<std::u16string>& list) {
  std::vector<std::uint8_t> bytes;
  auto put = [&bytes](char16_t c) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  };
  for (const std::u16string& entry : list) {
    // An empty entry would read back as the end of the list and hide the
    // entries after it, so it is left out.
    std::u16string_view text = BufferText(entry, entry.size());
    if (text.empty()) continue;
    for (char16_t c : text) put(c);
    put(u'\0');
  }
  put(u'\0');
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return false;
  Writer w(key);
  w.Binary(valueName, bytes);
  return w.Finish();
}

void LoadHistory(HistoryList* combo, std::u16string_view valueName) {
  std::vector<std::u16string> list;
  if (!LoadStringList(valueName, &list)) return;
  for (std::u16string& entry : list) combo->entries.push_back(std::move(entry));
  combo->selected = combo->entries.empty() ? -1 : 0;
}

bool SaveHistory(const HistoryList& combo, std::u16string_view valueName,
                 std::u16string_view newText, int limit) {
  return SaveStringList(valueName, combo.WithNewFront(newText, limit));
}
