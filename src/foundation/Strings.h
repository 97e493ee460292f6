// Path and name functions, text conversions and case-insensitive comparison.
// Owned wide strings are std::u16string; the functions that only build a
// string return it. Paths use "\" as separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"

// The path up to and including its last "\"; empty when there is none.
std::u16string GetDirectoryPart(std::u16string_view path);
// The part after the last "\" and before the last "." (to the end without ".").
std::u16string GetFileBaseName(std::u16string_view path);
// Index of the first "\" or npos.
std::size_t FindFirstBackslash(std::u16string_view s);
// Removes every "\" at the end of a non-empty string.
void StripTrailingBackslashes(std::u16string& s);
// Removes the run of U+0020 at the end.
void TrimTrailingSpaces(std::u16string& s);
// When longer than 4 characters, cuts the last 4 (".txt", ".chi", ".chs").
void CutExtension(std::u16string& s);
// When the string ends with "(", zero or more digits and ")", cuts from "(" on.
void CutNumberSuffix(std::u16string& s);
// Length of `s` without a final "(digits)" group (the rule of CutNumberSuffix).
std::size_t LengthWithoutNumberSuffix(std::u16string_view s);
// `src` without any of \ / : , ; * ? < > " and without control characters
// (U+0000..U+001F, U+007F..U+009F; tab is one of them).
std::u16string FilterFileName(std::u16string_view src);
bool IsControlCharacter(char16_t c);

// True for a text with line feeds and no CR LF (a note made on Linux): such a
// note is saved with LF line ends again; any other keeps CR LF.
bool UsesLineFeeds(std::u16string_view text);

// Device code page (CP_ACP) conversions.
std::u16string ConvertToWide(std::string_view bytes);
// The same into a wiped buffer (decrypted or otherwise private text),
// decoded in place where the page is UTF-8, without a second copy of the
// whole text. False (out empty) when the page cannot decode.
[[nodiscard]] bool ConvertToWide(std::string_view bytes, SecureText& out);
std::string ConvertToMultiByte(std::u16string_view text);
// The same into a wiped buffer, encoded in place where the page is UTF-8,
// without a second copy of the whole text. False (out empty) when the page
// cannot encode.
[[nodiscard]] bool ConvertToMultiByte(std::u16string_view text, SecureBytes& out);
std::size_t CountWideChars(std::string_view bytes);
std::size_t CountMultiByteBytes(std::u16string_view text);
// Strict UTF-8 of one to four bytes per character (a four-byte one gives a
// surrogate pair); false with ERROR_INVALID_DATA on any other sequence.
[[nodiscard]] bool ConvertUtf8ToWide(std::string_view bytes, std::u16string& out);

// UTF-16 <-> UTF-8 for text that is not in the device page (host paths,
// terminal input and output), with the platform's lossless mapping: bytes
// that are not UTF-8 travel as U+DC80 + byte and go back as themselves; any
// other unpaired surrogate is written as U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// _wcsicmp: compares with ASCII letters folded to lower case.
int WcsICmp(std::u16string_view a, std::u16string_view b);
// For sorting many names with WcsICmp: how many characters from the start
// `a` and `b` share without regard to case (at most `limit`), and four
// characters of `s` from `from` on, folded as WcsICmp folds them, in one
// number: where two names share their first `from` characters, the smaller
// key is the name WcsICmp puts first, and only equal keys need WcsICmp.
std::size_t CommonPrefixNoCase(std::u16string_view a, std::u16string_view b, std::size_t limit);
std::uint64_t WcsICmpKey(std::u16string_view s, std::size_t from);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EndsWith(std::u16string_view s, std::u16string_view suffix);
bool EndsWithNoCase(std::u16string_view s, std::u16string_view suffix);
// _wtol: optional blanks, sign, decimal digits; stops at the first other
// character; 0 when there are none.
long WToL(std::u16string_view s);
// "%d" formatting into UTF-16.
std::u16string ToU16(long long value);
// wsprintfW for message texts: %d %u %x %X with optional 0-padding and width
// ("%04d", "%08X"), %s and %%. Arguments are taken in order; a missing one
// formats as nothing.
struct FormatArg {
  FormatArg(long long n) : number(n), isText(false) {}
  FormatArg(int n) : number(n), isText(false) {}
  FormatArg(long n) : number(n), isText(false) {}
  FormatArg(unsigned int n) : number(n), isText(false) {}
  FormatArg(unsigned long n) : number(static_cast<long long>(n)), isText(false) {}
  FormatArg(std::u16string_view s) : text(s), isText(true) {}
  FormatArg(const std::u16string& s) : text(s), isText(true) {}
  FormatArg(const char16_t* s) : text(s), isText(true) {}
  long long number = 0;
  std::u16string_view text;
  bool isText;
};
std::u16string FormatW(std::u16string_view format, std::initializer_list<FormatArg> args);
