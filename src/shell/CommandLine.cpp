/*
 * Joins the program's arguments into one line and finds the root folder option in such a line.
 * JoinCommandLine restores the quotes that ParseRootOption needs to keep a value with spaces
 * whole.
 */
#include "shell/CommandLine.h"

#include <QString>

#include "ui/QtStrings.h"

namespace {

// Folds ASCII letters only, which is enough for the keyword and independent of the locale.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool MatchesRootKeyword(std::u16string_view rest) {
  static constexpr std::u16string_view kKeyword = u"root=";
  if (rest.size() < kKeyword.size()) return false;
  for (std::size_t i = 0; i < kKeyword.size(); ++i)
    if (Lower(rest[i]) != kKeyword[i]) return false;
  return true;
}

}  // namespace

// Empty when no option is found; "-root=" alone gives an empty string instead. The last option
// wins, and an unclosed quote keeps the root found before it.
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
  QString line;
  for (int i = 1; i < argc; ++i) {
    QString arg = QString::fromLocal8Bit(argv[i]);
    if (i > 1) line += QLatin1Char(' ');
    // The shell took the user's quotes away; put them back around the value
    // of an option that holds a space.
    if (arg.contains(QLatin1Char(' '))) {
      // The argument -root=/my notes becomes -root="/my notes", while one without "=" is quoted
      // whole. A value that already starts with a quote is left alone.
      int eq = arg.indexOf(QLatin1Char('='));
      if (eq >= 0 && !arg.mid(eq + 1).startsWith(QLatin1Char('"')))
        arg = arg.left(eq + 1) + QLatin1Char('"') + arg.mid(eq + 1) + QLatin1Char('"');
      else if (eq < 0)
        arg = QLatin1Char('"') + arg + QLatin1Char('"');
    }
    line += arg;
  }
  return FromQ(line);
}
