// The platform's own UTF-8 <-> UTF-16 codec. The platform is the bottom
// layer, so it cannot use the foundation's conversions; host file names, the
// registry file and code page 65001 all go through these functions.
//
// No byte is lost on the way in: a byte that does not start a well-formed
// sequence (overlong forms, encoded surrogates, values above U+10FFFF, cut
// sequences, stray trail bytes) travels as the lone surrogate U+DC80 + byte
// (U+DC80..U+DCFF) and is written back as that same byte, so bytes -> UTF-16
// -> bytes gives the input back unchanged. NUL is an ordinary character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The unit that carries byte `b` (0x80..0xFF) which did not decode.
constexpr char16_t EscapeByte(unsigned char b) { return static_cast<char16_t>(0xDC00 + b); }
[[nodiscard]] constexpr bool IsEscapedByte(char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }
constexpr unsigned char EscapedByteValue(char16_t u) { return static_cast<unsigned char>(u & 0xFF); }

// Escaped bytes go back as themselves; any other unpaired surrogate (which
// no byte sequence decodes to) is written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The length of Utf16ToUtf8(text), and the same bytes written into `out`,
// which has room for that many.
size_t Utf16ToUtf8Length(std::u16string_view text);
void Utf16ToUtf8(std::u16string_view text, char* out);
// The same, but false (out untouched) when `text` holds an unpaired surrogate
// other than an escaped byte.
bool Utf16ToUtf8Exact(std::u16string_view text, std::string& out);
std::u16string Utf8ToUtf16(std::string_view bytes);
// The same into `out`, which has room for bytes.size() units; returns the
// units written.
size_t Utf8ToUtf16(std::string_view bytes, char16_t* out);
// True when `text` holds an unpaired surrogate that is not an escaped byte,
// that is a unit no byte sequence stands for.
[[nodiscard]] bool HasUnpairedSurrogate(std::u16string_view text);

}  // namespace platform
