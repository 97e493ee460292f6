// Small helpers shared by the views: the captions of their message boxes,
// the root folder (ToQ and FromQ come from ui/QtStrings.h).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/Win32.h"
#include "ui/QtStrings.h"

inline constexpr std::u16string_view kCaptionNerlo = u"Nerlo";
inline constexpr std::u16string_view kCaptionError = u"ERROR";

// The root folder of the notes ("TopDir").
const std::u16string& RootFolder();
// The root folder + "\" + a relative path, in the host's form, for handing
// to other programs.
QString HostPath(std::u16string_view insidePath);
// True while a modal box or dialog, a popup menu or the program's modal flag
// is up: changes that come from outside (the disk) wait, because the code
// that opened it may still hold the nodes and text they would replace.
bool InNestedInteraction();
