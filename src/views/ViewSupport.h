// Small helpers shared by the views: Qt and program strings, message boxes
// with texts from the message table, the root folder.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/Win32.h"

// Not QString::fromUtf16: that takes a leading U+FEFF or U+FFFE for a
// byte-order mark, dropping it or swapping every character after it.
inline QString ToQ(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

// Shows message `number` (with `code` in place of "%d" when the text has
// one) and keeps the last error as it was, so callers can still report it.
int ShowMsg(int number, std::u16string_view caption, unsigned type);
int ShowMsgCode(int number, DWORD code, std::u16string_view caption, unsigned type);
inline constexpr std::u16string_view kCaptionNerlo = u"Nerlo";
inline constexpr std::u16string_view kCaptionError = u"ERROR";

// The root folder of the notes ("TopDir").
const std::u16string& RootFolder();
// The root folder + "\" + a relative path, in the host's form, for handing
// to other programs.
QString HostPath(std::u16string_view insidePath);
