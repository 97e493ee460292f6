// The search's own error codes, set as the thread's last error next to the
// repository's (which sit in the 0x21..0x24 range).
#pragma once

#include "platform/Win32.h"

// A search gave up on a note: the pattern needed more backtracking or time
// than one note is allowed (see SearchEngine). Not a mismatch: the note may
// well hold a match.
constexpr DWORD kErrorPatternTooComplex = 0x25000001u;
