// Date stamps: a format string of the user's filled from the local time and
// the folder of the current note. No Qt here, so it can be tested alone.
//
//   %y year (4)   %Y year % 100   %M month   %b month name   %d day
//   %D day without leading zero   %W English weekday   %w Japanese weekday
//   %H hour % 12   %I hour % 12 with 0 as 12   %h hour   %a AM/PM
//   %m minute   %s second   %n CR LF   %fN / %FN folder path from the
//   start / the end (N one digit)   anything else after "%" is kept as is.
#pragma once

#include <string>
#include <string_view>

#include "platform/Win32.h"

// `folderPath` is relative to the root, "\" separators, no leading or
// trailing "\" ("" for the root folder). False when memory runs out.
[[nodiscard]] bool FormatDateStamp(std::u16string& out, std::u16string_view format,
                                   std::u16string_view folderPath, const SYSTEMTIME& time);
