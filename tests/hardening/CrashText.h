// The two contents the crash test's child writes in turn over one note, so
// that the test can tell a whole old or new content from a torn one.
#pragma once

#include <string>

namespace hardening {

// Same headline, different lengths: every save is a save in place, and a
// longer text over a shorter one and a shorter over a longer both occur.
inline std::string CrashText(int which, std::size_t size) {
  std::string text = "Crash\r\n";
  // 0 and 1 (and 2 and 3 for a second saver): the first of each pair the
  // shorter one.
  const char fill = static_cast<char>('a' + which);
  const std::size_t length = which % 2 == 0 ? size : size + size / 3;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text.push_back(i % 64 == 63 ? '\n' : fill);
  }
  return text;
}

}  // namespace hardening
