/*
 * Small text helpers for the rest of the program: they cut up paths and names, convert between
 * UTF-16, the device code page and UTF-8, compare without regard to ASCII case, and read and print
 * numbers. No state is kept between calls, and the conversions lean on the platform layer for the
 * code page and the UTF-8 codec. Conversions of private text fill wiped buffers, while the plain
 * overloads return ordinary strings. The comparison functions share one folding rule, so their
 * answers agree with each other.
 */
#include "foundation/Strings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Utf8Codec.h"

namespace {

constexpr char16_t kBackslash = u'\\';

// Only A..Z change ("A" 65 becomes "a" 97), so accented letters differ by case. WcsICmp,
// CommonPrefixNoCase and WcsICmpKey must all fold through here, or sorting by key would disagree
// with comparing.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---------------------------------------------------------------- paths and names

std::u16string GetDirectoryPart(std::u16string_view path) {
  std::size_t pos = path.rfind(kBackslash);
  if (pos == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, pos + 1));
}

std::u16string GetFileBaseName(std::u16string_view path) {
  std::size_t slash = path.rfind(kBackslash);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // Only a dot inside the last segment ends the base name: "a.b\c" is "c".
  std::size_t dot = name.rfind(u'.');
  // The last dot counts: "notes.v2.txt" gives "notes.v2", and ".txt" gives an empty name.
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  return std::u16string(name);
}

std::size_t FindFirstBackslash(std::u16string_view s) { return s.find(kBackslash); }

void StripTrailingBackslashes(std::u16string& s) {
  while (!s.empty() && s.back() == kBackslash) s.pop_back();
}

void TrimTrailingSpaces(std::u16string& s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
}

void CutExtension(std::u16string& s) {
  // The cut goes by length alone and does not look for a dot, so the caller must know that the
  // name ends in a four-character extension. A bare ".txt" is left as it is.
  if (s.size() > 4) s.resize(s.size() - 4);
}

std::size_t LengthWithoutNumberSuffix(std::u16string_view s) {
  if (s.empty() || s.back() != u')') return s.size();
  // For "Note (12)", i starts at 8, moves back over the digits to 6 and finds "(" at 5, so 5 is
  // returned and the space before the group stays. "()" counts as a group too.
  std::size_t i = s.size() - 1;  // index of ")"
  while (i > 0 && IsDigit(s[i - 1])) --i;
  // The test for 0 comes first because a string such as "12)" runs out of characters before any
  // "(", and s[i - 1] would then index before the start.
  if (i == 0 || s[i - 1] != u'(') return s.size();
  return i - 1;
}

void CutNumberSuffix(std::u16string& s) { s.resize(LengthWithoutNumberSuffix(s)); }

bool IsControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::u16string FilterFileName(std::u16string_view src) {
  static constexpr std::u16string_view kExcluded = u"\\/:,;*?<>\"\t";
  std::u16string out;
  out.reserve(src.size());
  for (char16_t c : src) {
    // Control characters (C0, DEL, C1) would reach terminals and listings
    // as escape sequences and make names that look alike but differ.
    if (kExcluded.find(c) == std::u16string_view::npos && !IsControlCharacter(c)) {
      out.push_back(c);
    }
  }
  return out;
}

bool UsesLineFeeds(std::u16string_view text) {
  return text.find(u'\n') != std::u16string_view::npos &&
         text.find(u"\r\n") == std::u16string_view::npos;
}

// ---------------------------------------------------------------- device code page

std::u16string ConvertToWide(std::string_view bytes) {
  std::u16string out;
  // A failed conversion looks the same as empty input here; callers that must tell them apart need
  // the overload returning bool.
  if (!MultiByteToWide(CP_ACP, bytes, out)) return {};
  return out;
}

bool ConvertToWide(std::string_view bytes, SecureText& out) {
  out.clear();
  if (GetACP() == CP_UTF8) {
    // One UTF-16 unit per byte is always room enough: sequences of one to three bytes give one
    // unit and four bytes give two. The second resize shortens to the count really written and
    // zeroes the rest, without moving the buffer.
    out.resize(bytes.size());
    out.resize(platform::Utf8ToUtf16(bytes, out.data()));
    return true;
  }
  std::u16string wide;
  if (!MultiByteToWide(CP_ACP, bytes, wide)) return false;
  out.assign(wide.data(), wide.size());
  // The intermediate string would otherwise give its memory back with the text still in it.
  WipeString(wide);
  return true;
}

std::string ConvertToMultiByte(std::u16string_view text) {
  std::string out;
  if (!WideToMultiByte(CP_ACP, text, out)) return {};
  return out;
}

bool ConvertToMultiByte(std::u16string_view text, SecureBytes& out) {
  out.clear();
  if (GetACP() == CP_UTF8) {
    // Measured first, because one UTF-16 unit can need up to three bytes. The encoder is given no
    // buffer size, so its output has to match this length.
    out.resize(platform::Utf16ToUtf8Length(text));
    platform::Utf16ToUtf8(text, reinterpret_cast<char*>(out.data()));
    return true;
  }
  std::string bytes;
  if (!WideToMultiByte(CP_ACP, text, bytes)) return false;
  out.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  WipeString(bytes);
  return true;
}

// Performs the whole conversion just to count, and gives 0 when the page cannot decode.
std::size_t CountWideChars(std::string_view bytes) { return ConvertToWide(bytes).size(); }

std::size_t CountMultiByteBytes(std::u16string_view text) {
  return ConvertToMultiByte(text).size();
}

// ---------------------------------------------------------------- UTF-8

bool ConvertUtf8ToWide(std::string_view bytes, std::u16string& out) {
  out.clear();
  // Built apart from `out`, which therefore stays empty on failure and never holds half a text.
  std::u16string result;
  result.reserve(bytes.size());
  auto at = [&](std::size_t i) -> unsigned {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
  };
  // The bounds test makes a sequence cut off by the end of input fail its branch and land in the
  // error case below.
  auto isTrail = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned b = at(i);
    if ((b & 0xF8) == 0xF0 && isTrail(i + 1) && isTrail(i + 2) && isTrail(i + 3)) {
      // Outside the BMP (an emoji): one surrogate pair.
      const char32_t c = ((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) |
                         ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F);
      // Below 0x10000 the subtraction that follows would wrap, and above 0x10FFFF no surrogate
      // pair exists.
      if (c < 0x10000 || c > 0x10FFFF) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
      }
      // F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      result.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      result.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
      i += 4;
    } else if ((b & 0xF0) == 0xE0 && isTrail(i + 1) && isTrail(i + 2)) {
      result.push_back(
          char16_t(((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
      i += 3;
    } else if ((b & 0xE0) == 0xC0 && isTrail(i + 1)) {
      result.push_back(char16_t(((b & 0x1F) << 6) | (at(i + 1) & 0x3F)));
      i += 2;
    } else if (b < 0x80) {
      result.push_back(char16_t(b));
      i += 1;
    } else {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
  }
  out = std::move(result);
  return true;
}

std::string ToUtf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

std::u16string FromUtf8(std::string_view text) { return platform::Utf8ToUtf16(text); }

// ---------------------------------------------------------------- comparison and numbers

int WcsICmp(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  while (i < n) {
    // Equal characters fold alike: the run of them (names in one folder
    // mostly share a long beginning) is skipped at memory-compare speed.
    i = static_cast<std::size_t>(
        std::mismatch(a.begin() + i, a.begin() + n, b.begin() + i).first - a.begin());
    if (i == n) break;
    const int ca = FoldAscii(a[i]);
    const int cb = FoldAscii(b[i]);
    // Folding to lower case decides where the signs between "Z" and "a" go: "_" (95) sorts before
    // every letter.
    if (ca != cb) return ca - cb;
    // These two differ only in case. Without this step the next search would stop at the same
    // place forever.
    ++i;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::size_t CommonPrefixNoCase(std::u16string_view a, std::u16string_view b, std::size_t limit) {
  const std::size_t n = std::min({a.size(), b.size(), limit});
  std::size_t i = 0;
  while (i < n && FoldAscii(a[i]) == FoldAscii(b[i])) ++i;
  return i;
}

std::uint64_t WcsICmpKey(std::u16string_view s, std::size_t from) {
  // A name that ends first is put first: the missing characters count as
  // 0, below every character a name can hold.
  std::uint64_t key = 0;
  // The first character lands in the top 16 bits, so comparing numbers compares character by
  // character: "Ab" from 0 gives 0x0061006200000000.
  for (std::size_t i = from; i < from + 4; ++i)
    key = (key << 16) | (i < s.size() ? FoldAscii(s[i]) : 0u);
  return key;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && WcsICmp(a, b) == 0;
}

bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
  // The size test must come first; otherwise the subtraction wraps and substr throws.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool EndsWithNoCase(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

long WToL(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  // One sign at most is taken, so "+-5" reads as 0.
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // The device's long is 32 bits: out-of-range values saturate there, as the
  // C library's conversion does.
  long long value = 0;
  // One more than INT32_MAX, so that the digits of -2147483648 still fit before the sign is
  // applied.
  constexpr long long kLimit = static_cast<long long>(INT32_MAX) + 1;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // Once past the limit, further digits are skipped over but not added, which keeps `value` from
    // overflowing however long the input is. "99999999999" stops growing at 9999999999 and is
    // returned as 2147483647.
    if (value <= kLimit) value = value * 10 + (s[i] - u'0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<long>(value);
}

std::u16string ToU16(long long value) {
  char16_t buf[24];
  std::size_t n = 0;
  // Negated as unsigned because the smallest long long has no positive counterpart.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    buf[n++] = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::u16string out;
  if (value < 0) out.push_back(u'-');
  while (n > 0) out.push_back(buf[--n]);
  return out;
}

// ---------------------------------------------------------------- FormatW

namespace {

std::u16string Digits(unsigned long long v, unsigned base, bool upper) {
  const char* table = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Enough for the 20 decimal or 16 hexadecimal digits of a 64-bit number; base 2 would overrun
  // it.
  char16_t buf[24];
  std::size_t n = 0;
  do {
    buf[n++] = char16_t(table[v % base]);
    v /= base;
  } while (v != 0);
  std::u16string out;
  while (n > 0) out.push_back(buf[--n]);
  return out;
}

// Negative numbers given to an unsigned conversion print as the device's
// 32-bit two's complement ("%X" of -1 is FFFFFFFF).
unsigned long long AsUnsigned(long long v) {
  // Values below the 32-bit range keep all 64 bits.
  if (v < 0 && v >= INT32_MIN) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  return static_cast<unsigned long long>(v);
}

}  // namespace

std::u16string FormatW(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  const FormatArg* next = args.begin();
  // Null once the arguments run out. The conversion is then skipped together with its padding, so
  // a width prints no spaces either.
  auto take = [&]() -> const FormatArg* { return next != args.end() ? next++ : nullptr; };

  std::size_t i = 0;
  while (i < format.size()) {
    char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Remembered so that an unknown or unfinished conversion can be copied out from its "%".
    std::size_t start = i++;
    bool leftAlign = false, zeroPad = false;
    // Leading zeros are taken as a flag before the width is read: "%04d" means zero padding and
    // width 4.
    for (; i < format.size() && (format[i] == u'-' || format[i] == u'0'); ++i) {
      if (format[i] == u'-')
        leftAlign = true;
      else
        zeroPad = true;
    }
    std::size_t width = 0;
    for (; i < format.size() && IsDigit(format[i]); ++i) width = width * 10 + (format[i] - u'0');
    bool hasPrecision = false;
    std::size_t precision = 0;
    if (i < format.size() && format[i] == u'.') {
      hasPrecision = true;
      for (++i; i < format.size() && IsDigit(format[i]); ++i) {
        precision = precision * 10 + (format[i] - u'0');
      }
    }
    // Size prefixes (l, ll, h, I64) change nothing here: arguments carry
    // their own width.
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h')) ++i;
    if (format.substr(i, 3) == u"I64") i += 3;
    // The format ended inside a conversion, so the tail is printed as written: "100%" stays
    // "100%".
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char16_t type = format[i++];
    std::u16string field;
    // In these cases `break` leads on to the width padding below, while `continue` goes straight
    // to the next format character and skips it.
    switch (type) {
      case u'%':
        out.push_back(u'%');
        continue;
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X': {
        const FormatArg* arg = take();
        if (!arg) continue;
        // Text given to a number conversion is printed as text, with neither precision nor zero
        // padding applied.
        if (arg->isText) {
          field = std::u16string(arg->text);
          break;
        }
        long long v = arg->number;
        bool negative = false;
        if (type == u'd' || type == u'i') {
          negative = v < 0;
          field = Digits(negative ? 0ull - static_cast<unsigned long long>(v)
                                  : static_cast<unsigned long long>(v),
                         10, false);
        } else {
          field = Digits(AsUnsigned(v), type == u'u' ? 10 : 16, type == u'X');
        }
        if (hasPrecision && field.size() < precision) {
          field.insert(0, precision - field.size(), u'0');
        }
        if (zeroPad && !leftAlign && !hasPrecision) {
          // The sign takes one place of the width: "%05d" of -42 has room for 4 digits, giving
          // "0042" and then "-0042". The comparison keeps the unsigned subtraction from wrapping
          // at width 0.
          std::size_t room = width > (negative ? 1 : 0) ? width - (negative ? 1 : 0) : 0;
          if (field.size() < room) field.insert(0, room - field.size(), u'0');
        }
        // Added after the zeros, so that they stand between the sign and the digits.
        if (negative) field.insert(0, 1, u'-');
        break;
      }
      case u's':
      case u'S': {
        const FormatArg* arg = take();
        if (!arg) continue;
        field = arg->isText ? std::u16string(arg->text) : ToU16(arg->number);
        // For text, precision is an upper limit in UTF-16 units: "%.3s" of "abcdef" gives "abc",
        // and "%.s" gives nothing.
        if (hasPrecision && field.size() > precision) field.resize(precision);
        break;
      }
      case u'c':
      case u'C': {
        const FormatArg* arg = take();
        if (!arg) continue;
        if (arg->isText) {
          // Empty text leaves the field empty, but it is still padded to the width.
          if (!arg->text.empty()) field.push_back(arg->text.front());
        } else {
          field.push_back(char16_t(arg->number));
        }
        break;
      }
      default:
        // Not a conversion this formatter knows: copied as it stands.
        out.append(format.substr(start, i - start));
        continue;
    }
    // The width is a minimum; a longer field is never cut.
    if (field.size() < width) {
      if (leftAlign)
        field.append(width - field.size(), u' ');
      else
        field.insert(0, width - field.size(), u' ');
    }
    out.append(field);
  }
  return out;
}
