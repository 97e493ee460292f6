// The registry stand-in: one regedit-format text file, read whole when a key
// is opened and written whole (temporary file, fsync, rename) on Flush.
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/PlatformInternal.h"
#include "platform/ProgramFiles.h"
#include "platform/Utf8Codec.h"

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
constexpr char16_t kHive[] = u"HKEY_CURRENT_USER\\";

using ValueMap = std::map<std::u16string, RegValue>;
using KeyMap = std::map<std::u16string, ValueMap>;

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// Key and value names are case-insensitive, as in the registry.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

template <typename Map>
typename Map::iterator FindName(Map& map, std::u16string_view name) {
  auto exact = map.find(std::u16string(name));
  if (exact != map.end()) return exact;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (SameName(it->first, name)) return it;
  }
  return map.end();
}

std::u16string NormalKey(std::u16string_view subKey) {
  while (!subKey.empty() && subKey.front() == u'\\') subKey.remove_prefix(1);
  while (!subKey.empty() && subKey.back() == u'\\') subKey.remove_suffix(1);
  return std::u16string(subKey);
}

// ---------------------------------------------------------------- reading

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A quoted text with \\ and \" escapes, starting at s[0] == '"'. Sets `rest`
// to what follows the closing quote; false when there is none.
bool ParseQuoted(std::string_view s, std::string* text, std::string_view* rest) {
  if (s.empty() || s.front() != '"') return false;
  text->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      text->push_back(s[++i]);
    } else if (c == '"') {
      *rest = s.substr(i + 1);
      return true;
    } else {
      text->push_back(c);
    }
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "01,ff,3a" (spaces allowed around the commas; empty for no bytes).
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  s = Trim(s);
  if (s.empty()) return true;
  for (;;) {
    s = Trim(s);
    if (s.size() < 2) return false;
    const int hi = HexDigit(s[0]);
    const int lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    s = Trim(s.substr(2));
    if (s.empty()) return true;
    if (s.front() != ',') return false;
    s.remove_prefix(1);
  }
}

bool ParseValue(std::string_view s, RegValue* value) {
  s = Trim(s);
  if (s.empty()) return false;
  if (s.front() == '"') {
    std::string text;
    std::string_view rest;
    if (!ParseQuoted(s, &text, &rest) || !Trim(rest).empty()) return false;
    const std::u16string wide = platform::Utf8ToUtf16(text);
    value->type = REG_SZ;
    value->data.clear();
    for (char16_t c : wide) {
      value->data.push_back(static_cast<std::uint8_t>(c & 0xFF));
      value->data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    value->data.push_back(0);
    value->data.push_back(0);
    return true;
  }
  if (s.rfind("dword:", 0) == 0) {
    const std::string_view digits = s.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    DWORD number = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      number = number * 16 + static_cast<DWORD>(d);
    }
    value->type = REG_DWORD;
    value->data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                   static_cast<std::uint8_t>(number >> 16),
                   static_cast<std::uint8_t>(number >> 24)};
    return true;
  }
  if (s.rfind("hex:", 0) == 0) {
    value->type = REG_BINARY;
    return ParseHexBytes(s.substr(4), &value->data);
  }
  // hex(N): raw bytes of value type N (hexadecimal), as regedit writes the
  // types it has no text form for.
  if (s.rfind("hex(", 0) == 0) {
    const auto close = s.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    DWORD type = 0;
    for (char c : s.substr(4, close - 4)) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      type = type * 16 + static_cast<DWORD>(d);
    }
    value->type = type;
    return ParseHexBytes(s.substr(close + 2), &value->data);
  }
  return false;
}

// Lines ending in "\" go on on the next line (regedit wraps long hex data).
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool continued = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (continued) line = Trim(line);
    current.append(line);
    const std::string_view trimmed = Trim(current);
    continued = !trimmed.empty() && trimmed.back() == '\\' &&
                trimmed.find("=hex") != std::string_view::npos;
    if (continued) {
      current = std::string(trimmed.substr(0, trimmed.size() - 1));
    } else {
      lines.push_back(std::move(current));
      current.clear();
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

bool HasEscapedByte(std::u16string_view text) {
  for (char16_t c : text) {
    if (platform::IsEscapedByte(c)) return true;
  }
  return false;
}

// UTF-8 (with or without a byte-order mark), UTF-16LE with or without its
// mark, or UTF-16BE with its mark, as UTF-8 text. `valid` becomes false when
// the file holds bytes its encoding does not allow (they are carried on as
// they are in a UTF-8 file, so a value keeps them).
std::string DecodeFile(const std::string& raw, bool* valid) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(raw[i]); };
  const bool littleMark = raw.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool bigMark = raw.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  // Without a mark, regedit's UTF-16 still starts with an ASCII character
  // ("W" of the header, or "[").
  const bool littleBare = !littleMark && !bigMark && raw.size() >= 2 && byte(0) != 0 &&
                          byte(0) < 0x80 && byte(1) == 0;
  if (littleMark || bigMark || littleBare) {
    const size_t start = littleBare ? 0 : 2;
    if ((raw.size() - start) % 2 != 0) *valid = false;
    std::u16string wide;
    wide.reserve(raw.size() / 2);
    for (size_t i = start; i + 1 < raw.size(); i += 2) {
      const unsigned lo = bigMark ? byte(i + 1) : byte(i);
      const unsigned hi = bigMark ? byte(i) : byte(i + 1);
      wide.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    std::string text;
    if (!platform::Utf16ToUtf8Exact(wide, text) || HasEscapedByte(wide)) {
      *valid = false;
      text = platform::Utf16ToUtf8(wide);
    }
    return text;
  }
  std::string text = raw.rfind("\xEF\xBB\xBF", 0) == 0 ? raw.substr(3) : raw;
  if (HasEscapedByte(platform::Utf8ToUtf16(text))) *valid = false;
  return text;
}

// The key of a section line "[HKEY_CURRENT_USER\\...]"; empty for a
// deletion, another hive or a malformed line.
std::u16string KeptSection(std::string_view line) {
  if (line.back() != ']' || line.size() < 3 || line[1] == '-') return {};
  const std::u16string path = platform::Utf8ToUtf16(line.substr(1, line.size() - 2));
  const std::u16string_view hive = kHive;
  if (path.size() <= hive.size() || !SameName(path.substr(0, hive.size()), hive)) return {};
  return NormalKey(std::u16string_view(path).substr(hive.size()));
}

// Every line that parses is taken; the rest (a damaged or hand-edited file)
// is skipped. Sections outside HKEY_CURRENT_USER and deletions are ignored.
// `whole` becomes false when anything was skipped, or the file holds bytes
// its encoding does not allow: writing the keys back would then lose part of
// the file.
KeyMap ParseRegistry(const std::string& raw, bool* whole) {
  KeyMap keys;
  ValueMap* section = nullptr;
  bool first = true;
  bool skipped = false;
  for (const std::string& full : LogicalLines(DecodeFile(raw, whole))) {
    const std::string_view line = Trim(full);
    if (line.empty() || line.front() == ';') continue;
    const bool header = first && (line == kHeader || line == "REGEDIT4");
    first = false;
    if (header) continue;
    if (line.front() == '[') {
      section = nullptr;
      const std::u16string key = KeptSection(line);
      if (key.empty()) {
        skipped = true;
        continue;
      }
      auto it = FindName(keys, key);
      section = it != keys.end() ? &it->second : &keys[key];
      continue;
    }
    if (!section) {
      skipped = true;
      continue;
    }
    std::u16string name;
    std::string_view rest;
    if (line.front() == '@') {
      rest = line.substr(1);
    } else {
      std::string quoted;
      if (!ParseQuoted(line, &quoted, &rest)) {
        skipped = true;
        continue;
      }
      name = platform::Utf8ToUtf16(quoted);
    }
    rest = Trim(rest);
    RegValue value;
    if (rest.empty() || rest.front() != '=' || !ParseValue(rest.substr(1), &value)) {
      skipped = true;
      continue;
    }
    auto it = FindName(*section, name);
    if (it != section->end()) {
      it->second = std::move(value);
    } else {
      (*section)[name] = std::move(value);
    }
  }
  if (skipped) *whole = false;
  return keys;
}

// A missing file is an empty registry; one that exists but cannot be read is
// an error (writing over it would lose its values).
bool ReadRegistryFile(const std::string& path, KeyMap* keys, bool* whole = nullptr,
                      std::string* content = nullptr) {
  keys->clear();
  bool understood = true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  std::string raw;
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      SetLastError(err == EISDIR ? ERROR_ACCESS_DENIED : ErrnoToWin32(err));
      return false;
    }
    if (n == 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  *keys = ParseRegistry(raw, &understood);
  if (whole) *whole = understood;
  if (content) *content = std::move(raw);
  return true;
}

// ---------------------------------------------------------------- writing

void AppendQuoted(std::string& out, std::u16string_view text) {
  out.push_back('"');
  for (char c : platform::Utf16ToUtf8(text)) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendHex(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
}

// The text of a REG_SZ value when the text form gives back exactly its bytes:
// an even size ending in one terminator, no other NUL, no line break (the
// format is line-based) and no lone surrogate (UTF-8 cannot carry it).
bool PlainText(const RegValue& value, std::u16string* text) {
  const auto& d = value.data;
  if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) {
    return false;
  }
  text->clear();
  for (size_t i = 0; i + 2 < d.size(); i += 2) {
    const auto c = static_cast<char16_t>(d[i] | (d[i + 1] << 8));
    if (c == 0 || c == u'\r' || c == u'\n') return false;
    text->push_back(c);
  }
  // No unpaired surrogate: an escaped byte (a value read from a file that was
  // not UTF-8) keeps its exact units in the hex form, and the file stays
  // valid UTF-8.
  for (size_t i = 0; i < text->size(); ++i) {
    const char16_t c = (*text)[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text->size() && (*text)[i + 1] >= 0xDC00 &&
        (*text)[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::string FormatRegistry(const KeyMap& keys) {
  std::string out = kHeader;
  out += "\n\n";
  for (const auto& [key, values] : keys) {
    out += "[";
    out += platform::Utf16ToUtf8(kHive);
    out += platform::Utf16ToUtf8(key);
    out += "]\n";
    for (const auto& [name, value] : values) {
      if (name.empty()) {
        out += "@";
      } else {
        AppendQuoted(out, name);
      }
      out += "=";
      std::u16string text;
      if (value.type == REG_SZ && PlainText(value, &text)) {
        AppendQuoted(out, text);
      } else if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD n = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                        (static_cast<DWORD>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", n);
        out += digits;
      } else if (value.type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, value.data);
      } else {
        // Any other type, and strings or numbers the forms above would
        // change, keep their exact bytes.
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        out += prefix;
        AppendHex(out, value.data);
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

// Written beside the old file and renamed over it, so a crash leaves either
// the old or the new file whole. Mode 0600: the file holds the password
// fingerprint.
bool WriteRegistryFile(const std::string& path, const std::string& text) {
  if (!platform::MakeParentFolders(path)) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
    return false;
  }
  size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!err && fchmod(fd, 0600) != 0) err = errno;
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    SetLastError(ErrnoToWin32(err));
    return false;
  }
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

std::mutex gNotifierMutex;
std::function<void(const std::string&)> gBackupNotifier;

// The old file's bytes, kept under a name beside it that is not taken yet
// ("Nerlo.reg.bak", then "Nerlo.reg.bak.2", ...), flushed, mode 0600. The
// path through `backupPath`.
bool WriteBackup(const std::string& path, const std::string& content, std::string* backupPath) {
  for (int n = 1; n < 100; ++n) {
    std::string candidate = path + ".bak";
    if (n > 1) candidate += "." + std::to_string(n);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(ErrnoToWin32(errno));
      return false;
    }
    size_t done = 0;
    int err = 0;
    while (done < content.size()) {
      const ssize_t k = write(fd, content.data() + done, content.size() - done);
      if (k < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += static_cast<size_t>(k);
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) {
      unlink(candidate.c_str());
      SetLastError(ErrnoToWin32(err));
      return false;
    }
    *backupPath = std::move(candidate);
    return true;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

std::vector<std::uint8_t> StringBytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

std::string RegistryFilePath() {
  if (const char* file = std::getenv("NERLO_REGISTRY"); file && *file) return file;
  return UserConfigFolder() + "/Nerlo.reg";
}

RegistryKey::~RegistryKey() {
  if (open_) (void)Flush();
}

bool RegistryKey::Create(std::u16string_view subKey) {
  if (open_) Close();
  const std::u16string key = NormalKey(subKey);
  if (key.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  KeyMap keys;
  if (!ReadRegistryFile(RegistryFilePath(), &keys)) return false;
  keys_ = std::move(keys);
  auto it = FindName(keys_, key);
  if (it == keys_.end()) it = keys_.emplace(key, ValueMap{}).first;
  subKey_ = it->first;
  open_ = true;
  dirty_ = false;
  return true;
}

bool RegistryKey::Query(std::u16string_view name, RegValue* value) const {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  auto& values = const_cast<ValueMap&>(keys_.at(subKey_));
  auto it = FindName(values, name);
  if (it == values.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (value) *value = it->second;
  return true;
}

bool RegistryKey::Set(std::u16string_view name, const RegValue& value) {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // A line break in a name would split its line in the file.
  if (name.find_first_of(u"\r\n") != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ValueMap& values = keys_[subKey_];
  auto it = FindName(values, name);
  if (it != values.end()) {
    it->second = value;
  } else {
    values[std::u16string(name)] = value;
  }
  dirty_ = true;
  return true;
}

bool RegistryKey::Delete(std::u16string_view name) {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ValueMap& values = keys_[subKey_];
  auto it = FindName(values, name);
  if (it == values.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  values.erase(it);
  dirty_ = true;
  return true;
}

bool RegistryKey::QueryString(std::u16string_view name, std::u16string* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  if (value.type != REG_SZ || value.data.size() % 2 != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    text.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
  }
  // The text ends at its terminator; data stored without one is taken whole.
  if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  if (out) *out = std::move(text);
  return true;
}

bool RegistryKey::QueryDword(std::u16string_view name, DWORD* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  if (value.type != REG_DWORD || value.data.size() != 4) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (out) {
    *out = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
           (static_cast<DWORD>(value.data[3]) << 24);
  }
  return true;
}

bool RegistryKey::QueryBinary(std::u16string_view name, std::vector<std::uint8_t>* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  if (value.type != REG_BINARY) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (out) *out = std::move(value.data);
  return true;
}

bool RegistryKey::SetString(std::u16string_view name, std::u16string_view text) {
  return Set(name, RegValue{REG_SZ, StringBytes(text)});
}

bool RegistryKey::SetDword(std::u16string_view name, DWORD value) {
  return Set(
      name,
      RegValue{REG_DWORD,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}});
}

bool RegistryKey::SetBinary(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
  return Set(name, RegValue{REG_BINARY, bytes});
}

// The file is read again before writing and only this key's section is
// replaced, so keys written by other RegistryKey objects since this one was
// opened are kept.
bool RegistryKey::Flush() {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!dirty_) return true;
  const std::string path = RegistryFilePath();
  KeyMap current;
  bool whole = true;
  std::string content;
  if (!ReadRegistryFile(path, &current, &whole, &content)) return false;
  std::string backupPath;
  // A file not understood whole (another encoding, damaged lines, bytes its
  // encoding does not allow) would lose what was not understood: its bytes
  // are kept beside it first, and nothing is replaced if that fails.
  if (!whole && !WriteBackup(path, content, &backupPath)) return false;
  ValueMap mine = keys_[subKey_];
  for (auto& [key, values] : current) {
    if (!SameName(key, subKey_)) keys_[key] = values;
  }
  for (auto it = keys_.begin(); it != keys_.end();) {
    const bool keep = SameName(it->first, subKey_) || FindName(current, it->first) != current.end();
    it = keep ? std::next(it) : keys_.erase(it);
  }
  keys_[subKey_] = std::move(mine);
  if (!WriteRegistryFile(path, FormatRegistry(keys_))) return false;
  dirty_ = false;
  if (!backupPath.empty()) {
    std::function<void(const std::string&)> notify;
    {
      std::lock_guard<std::mutex> lock(gNotifierMutex);
      notify = gBackupNotifier;
    }
    if (notify) notify(backupPath);
  }
  return true;
}

void SetRegistryBackupNotifier(std::function<void(const std::string& backupPath)> notifier) {
  std::lock_guard<std::mutex> lock(gNotifierMutex);
  gBackupNotifier = std::move(notifier);
}

bool RegistryKey::Close() {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const bool ok = Flush();
  open_ = false;
  dirty_ = false;
  keys_.clear();
  subKey_.clear();
  return ok;
}
