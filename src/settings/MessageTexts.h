// The built-in texts behind MessageTable, indexed by message number.
#pragma once

#include <string_view>

inline constexpr int kBuiltInMessageCount = 314;

// kBuiltInMessageTexts[0] is empty; 1..314 are the built-in texts. Views,
// because some texts hold NUL characters (message 278 is a NUL-separated
// filter list).
extern const std::u16string_view kBuiltInMessageTexts[kBuiltInMessageCount + 1];
