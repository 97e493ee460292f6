// The kind of a file, told by the last four characters of its name.
#pragma once

#include <string_view>

constexpr int kNoteTypeNone = 0;       // not a note
constexpr int kNoteTypePlain = 1;      // ".txt"
constexpr int kNoteTypeCrypted = 2;    // ".chi", ".chs"
constexpr int kNoteTypeViewState = 3;  // ".tdt", the caret file of a note

// Compares the ending without regard to case; a name of 4 characters or
// fewer is never a note (".txt" alone has no name in front of it).
int GetNoteType(std::u16string_view fileName);
