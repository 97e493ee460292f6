// The view-state file of a note: the note's full path with ".tdt" appended,
// five bytes: version 1, then the caret position (signed 32-bit,
// little-endian, UTF-16 units). Failures are silent for the user: the
// caller takes position 0 or loses the position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Root folder + "\" + relative note path + ".tdt".
std::u16string ViewStatePath(std::u16string_view root, std::u16string_view notePath);

[[nodiscard]] bool WriteViewState(std::u16string_view root, std::u16string_view notePath,
                                  std::int32_t position);
// False when the file is missing, short or unreadable (position 0 then); a
// version byte other than 1 reads as position 0.
[[nodiscard]] bool ReadViewState(std::u16string_view root, std::u16string_view notePath,
                                 std::int32_t& position);
bool DeleteViewState(std::u16string_view root, std::u16string_view notePath);
// Full note paths, without ".tdt": replaces any view-state file of the new
// note by the old note's.
bool MoveViewState(std::u16string_view oldFullNotePath, std::u16string_view newFullNotePath);
