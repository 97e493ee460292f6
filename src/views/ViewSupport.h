// Small helpers shared by the views: message boxes with texts from the
// message table, the root folder (ToQ and FromQ come from ui/QtStrings.h).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/Win32.h"
#include "ui/QtStrings.h"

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
