#include "vfolder/VFXmlWriter.h"

#include "foundation/DiskFile.h"

std::u16string EscapeXmlValue(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : value) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool WriteXmlPieces(DiskFile& file, std::initializer_list<std::u16string_view> pieces) {
  for (std::u16string_view piece : pieces) {
    if (!piece.empty() && !file.WriteWString(piece)) return false;
  }
  return true;
}

bool WriteXmlAttribute(DiskFile& file, std::u16string_view name, std::u16string_view value) {
  return WriteXmlPieces(file, {name, u"\"", EscapeXmlValue(value), u"\""});
}
