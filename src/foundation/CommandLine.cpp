#include "foundation/CommandLine.h"

#include "platform/Utf8Codec.h"

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool MatchesRootKeyword(std::u16string_view rest) {
  static constexpr std::u16string_view kKeyword = u"root=";
  if (rest.size() < kKeyword.size()) return false;
  for (std::size_t i = 0; i < kKeyword.size(); ++i)
    if (Lower(rest[i]) != kKeyword[i]) return false;
  return true;
}

}  // namespace

std::optional<std::u16string> ParseRootOption(std::u16string_view line) {
  std::optional<std::u16string> root;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != u'-' || !MatchesRootKeyword(line.substr(i + 1))) {
      ++i;
      continue;
    }
    std::size_t start = i + 6;  // after "-root="
    std::u16string value;
    if (start < line.size() && line[start] == u'"') {
      std::size_t close = line.find(u'"', start + 1);
      if (close == std::u16string_view::npos) break;  // no closing quote: ignored, walk ends
      value.assign(line.substr(start + 1, close - start - 1));
      i = close + 1;
    } else {
      std::size_t space = line.find(u' ', start);
      if (space == std::u16string_view::npos) space = line.size();
      value.assign(line.substr(start, space - start));
      i = space;
    }
    while (!value.empty() && value.back() == u'\\') value.pop_back();
    root = std::move(value);
  }
  return root;
}

std::u16string JoinCommandLine(int argc, char** argv) {
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    // Arguments are host text: decoded as host file names are, so a root
    // given here names the same folder the tree would show.
    std::u16string arg = platform::Utf8ToUtf16(argv[i]);
    if (i > 1) line += u' ';
    // The shell took the user's quotes away; put them back around the value
    // of an option that holds a space.
    if (arg.find(u' ') != std::u16string::npos) {
      const std::size_t eq = arg.find(u'=');
      if (eq == std::u16string::npos)
        arg = u'"' + arg + u'"';
      else if (eq + 1 >= arg.size() || arg[eq + 1] != u'"')
        arg = arg.substr(0, eq + 1) + u'"' + arg.substr(eq + 1) + u'"';
    }
    line += arg;
  }
  return line;
}
