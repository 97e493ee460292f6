// The platform's own UTF-8 <-> UTF-16 codec. The platform is the bottom
// layer, so it cannot use the foundation's conversions; host file names, the
// registry file and code page 65001 all go through these two functions.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Unpaired surrogates are written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Each byte that does not start a well-formed sequence (overlong forms,
// surrogates, values above U+10FFFF, truncated sequences) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
// True when `text` holds an unpaired surrogate (which UTF-8 cannot carry).
bool HasUnpairedSurrogate(std::u16string_view text);

}  // namespace platform
