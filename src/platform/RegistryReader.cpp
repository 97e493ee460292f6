// The reader of the registry file: regedit's text (UTF-8 or UTF-16, lines
// continued with a backslash) to keys and values.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/RegistryFile.h"
#include "platform/Utf8Codec.h"

namespace platform::reg {
namespace {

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
  const bool littleBare =
      !littleMark && !bigMark && raw.size() >= 2 && byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0;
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

}  // namespace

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

bool ReadRegistryFile(const std::string& path, KeyMap* keys, bool* whole, std::string* content) {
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

}  // namespace platform::reg
