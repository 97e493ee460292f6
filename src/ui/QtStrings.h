// The one conversion between the program's UTF-16 text (std::u16string,
// std::u16string_view) and QString, both ways. Every GUI file converts
// through these.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Not QString::fromUtf16: that takes a leading U+FEFF or U+FFFE for a
// byte-order mark, dropping it or swapping every character after it. The
// text is copied unit by unit, lone surrogates included.
inline QString ToQ(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

// A path as people read it here ("/home/ann/Notes") from the program's own
// form ("\home\ann\Notes"), and back. Only the separators change, so a
// name's characters (bytes that are no UTF-8 included) go through whole;
// settings keep the program's form.
inline QString ToHostForm(std::u16string_view insidePath) {
  QString shown = ToQ(insidePath);
  shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return shown;
}
inline std::u16string FromHostForm(const QString& hostPath) {
  std::u16string inside = FromQ(hostPath);
  for (char16_t& c : inside)
    if (c == u'/') c = u'\\';
  return inside;
}
