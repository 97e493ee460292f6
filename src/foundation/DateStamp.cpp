/*
 * Expands a format string with "%" codes into text made of date and time fields and parts of a
 * folder path. FormatDateStamp walks the format once, copies ordinary characters and lets each
 * code append its piece through the helpers for numbers, names and path cuts. The helpers depend
 * only on their arguments, and the tables are constant, so calls share no changing state.
 */
#include "foundation/DateStamp.h"

#include <array>

namespace {

constexpr std::array<std::u16string_view, 7> kEnglishWeekdays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                                 u"Thr", u"Fri", u"Sat"};
constexpr std::array<std::u16string_view, 7> kJapaneseWeekdays = {u"日", u"月", u"火", u"水",
                                                                  u"木", u"金", u"土"};
constexpr std::array<std::u16string_view, 12> kMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Digits are collected from the lowest up and then emitted in reverse, after the zeros that fill
// up to `width`. The width is a minimum: 7 at width 2 gives "07", while 12 at width 1 stays "12".
// The do loop gives the value 0 its one digit.
void AppendNumber(std::u16string& out, unsigned value, int width) {
  char16_t digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 8);
  for (int i = n; i < width; ++i) out.push_back(u'0');
  while (n > 0) out.push_back(digits[--n]);
}

// Out-of-range fields (a broken clock) pick the first name rather than
// reading past a table.
std::u16string_view Pick(std::u16string_view const* table, std::size_t size, unsigned index) {
  return index < size ? table[index] : table[0];
}

// P cut before its (n+1)-th "\": the first n components.
std::u16string_view PathFromStart(std::u16string_view p, int n) {
  if (n == 0) return p;
  int seen = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The path starts with "\", so the first separator opens component 1 and the cut falls at
    // number n + 1: for "\a\b\c" and n = 2 the third one ends the result "\a\b". A path with fewer
    // components comes back whole.
    if (p[i] == u'\\' && ++seen == n + 1) return p.substr(0, i);
  }
  return p;
}

// The last n components of P, each with its leading "\".
std::u16string_view PathFromEnd(std::u16string_view p, int n) {
  if (n == 0) return p;
  int seen = 0;
  for (std::size_t i = p.size(); i-- > 0;) {
    // Counting from the end, "\a\b\c" with n = 2 stops at the "\" before b and gives "\b\c".
    if (p[i] == u'\\' && ++seen == n) return p.substr(i);
  }
  return p;
}

}  // namespace

bool FormatDateStamp(std::u16string& out, std::u16string_view format,
                     std::u16string_view folderPath, const SYSTEMTIME& t) {
  // The leading "\" gives every component its own separator, which both path cuts count on; an
  // empty folder path becomes "\" alone.
  std::u16string p = u"\\";
  p.append(folderPath);

  std::u16string result;
  result.reserve(format.size() + 16);
  for (std::size_t i = 0; i < format.size(); ++i) {
    char16_t c = format[i];
    if (c != u'%') {
      result.push_back(c);
      continue;
    }
    // A "%" at the very end has no code after it and is kept as text.
    if (i + 1 >= format.size()) {
      result.push_back(u'%');
      break;
    }
    char16_t code = format[++i];
    switch (code) {
      case u'y':
        AppendNumber(result, t.wYear, 4);
        break;
      case u'Y':
        AppendNumber(result, t.wYear % 100, 2);
        break;
      case u'M':
        AppendNumber(result, t.wMonth, 2);
        break;
      case u'b':
        // The unsigned subtraction turns month 0 into a huge index, which Pick answers with the
        // first name.
        result.append(Pick(kMonths.data(), kMonths.size(), t.wMonth - 1u));
        break;
      case u'd':
        AppendNumber(result, t.wDay, 2);
        break;
      case u'D':
        AppendNumber(result, t.wDay, 1);
        break;
      case u'W':
        result.append(Pick(kEnglishWeekdays.data(), kEnglishWeekdays.size(), t.wDayOfWeek));
        break;
      case u'w':
        result.append(Pick(kJapaneseWeekdays.data(), kJapaneseWeekdays.size(), t.wDayOfWeek));
        break;
      case u'H':
        // Runs from 00 to 11, so noon and midnight both give "00"; the next code writes them as
        // "12".
        AppendNumber(result, t.wHour % 12, 2);
        break;
      case u'I':
        AppendNumber(result, t.wHour % 12 == 0 ? 12 : t.wHour % 12, 2);
        break;
      case u'h':
        AppendNumber(result, t.wHour, 2);
        break;
      case u'a':
        result.append(t.wHour < 12 ? u"AM" : u"PM");
        break;
      case u'm':
        AppendNumber(result, t.wMinute, 2);
        break;
      case u's':
        AppendNumber(result, t.wSecond, 2);
        break;
      case u'n':
        result.append(u"\r\n");
        break;
      case u'f':
      case u'F': {
        // One digit directly after the letter belongs to the code.
        int n = 0;
        // Only one digit is taken: "%f12" means n = 1 followed by the text "2". Without a digit n
        // stays 0, which selects the whole path.
        if (i + 1 < format.size() && format[i + 1] >= u'0' && format[i + 1] <= u'9') {
          n = format[++i] - u'0';
        }
        result.append(code == u'f' ? PathFromStart(p, n) : PathFromEnd(p, n));
        break;
      }
      default:
        // An unknown code is copied together with its sign, so "%x" stays "%x" and "%%" stays two
        // signs.
        result.push_back(u'%');
        result.push_back(code);
        break;
    }
  }
  // Assigned only after the walk, so `format` or `folderPath` may be views into `out` itself.
  out = std::move(result);
  return true;
}
