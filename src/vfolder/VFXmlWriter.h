// Pieces of "vfolder.xml" as the stages write them: UTF-16 code units, two
// bytes each, no terminator, no byte-order mark.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class DiskFile;

// & < > " written as the predefined entity references.
std::u16string EscapeXmlValue(std::u16string_view value);
// Writes the pieces one after another; false at the first failed write.
[[nodiscard]] bool WriteXmlPieces(DiskFile& file,
                                  std::initializer_list<std::u16string_view> pieces);
// `name`=" escaped value " (a space in front: " folder=\"...\"" style is
// left to the caller, this writes exactly `name`, a double quote, the escaped
// value and a double quote).
[[nodiscard]] bool WriteXmlAttribute(DiskFile& file, std::u16string_view name,
                                     std::u16string_view value);
