// Pieces of "vfolder.xml" as the stages write them: UTF-16 code units, two
// bytes each, no terminator, no byte-order mark.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Win32.h"

class DiskFile;

// The error of a value that XML 1.0 cannot hold.
constexpr DWORD kErrorNotXmlText = ERROR_NO_UNICODE_TRANSLATION;

// & < > " written as the predefined entity references; tab, LF and CR as
// character references, so that they come back as they were.
std::u16string EscapeXmlValue(std::u16string_view value);
// False when `value` holds a character XML 1.0 cannot hold (controls other
// than tab, LF and CR; U+FFFE, U+FFFF; unpaired surrogates).
bool IsXmlText(std::u16string_view value);
// Writes the pieces one after another; false at the first failed write.
[[nodiscard]] bool WriteXmlPieces(DiskFile& file,
                                  std::initializer_list<std::u16string_view> pieces);
// `name`=" escaped value " (a space in front: " folder=\"...\"" style is
// left to the caller, this writes exactly `name`, a double quote, the escaped
// value and a double quote). False with kErrorNotXmlText, writing nothing,
// when the value is not XML text.
[[nodiscard]] bool WriteXmlAttribute(DiskFile& file, std::u16string_view name,
                                     std::u16string_view value);
