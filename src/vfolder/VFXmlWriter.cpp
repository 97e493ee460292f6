#include "vfolder/VFXmlWriter.h"

#include "foundation/DiskFile.h"
#include "platform/Win32.h"

namespace {

// The characters an attribute value writes as references. A reader turns a
// literal tab or line break in an attribute value into a space; a character
// reference keeps it.
struct XmlEntity {
  char16_t c;
  std::u16string_view text;
};
constexpr XmlEntity kXmlEntities[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"},   {u'>', u"&gt;"},   {u'"', u"&quot;"},
    {u'\t', u"&#9;"}, {u'\n', u"&#10;"}, {u'\r', u"&#13;"},
};

}  // namespace

std::u16string EscapeXmlValue(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : value) {
    const XmlEntity* entity = nullptr;
    for (const XmlEntity& e : kXmlEntities) {
      if (e.c == c) entity = &e;
    }
    if (entity) {
      out += entity->text;
    } else {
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

bool IsXmlText(std::u16string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
        value[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
                         (c >= 0xE000 && c <= 0xFFFD);
    if (!allowed) return false;
  }
  return true;
}

bool WriteXmlAttribute(DiskFile& file, std::u16string_view name, std::u16string_view value) {
  // Written raw, such a character would stop the next reading there and
  // every later definition would be lost.
  if (!IsXmlText(value)) {
    SetLastError(kErrorNotXmlText);
    return false;
  }
  return WriteXmlPieces(file, {name, u"\"", EscapeXmlValue(value), u"\""});
}
