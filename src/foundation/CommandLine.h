// The "-root=" option of the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the last "-root=" option (name without regard to case, the
// hyphen recognised anywhere, also inside a word), trailing backslashes
// removed; a value in double quotes may hold spaces, an unquoted one ends at
// the first space; a quoted value without its closing quote is ignored and
// ends the walk. nullopt when no option applies.
std::optional<std::u16string> ParseRootOption(std::u16string_view commandLine);

// The command line as one string from the program's arguments (after the
// program name, UTF-8 as the host passes them), each argument that holds a
// space quoted again, so that the rule above sees what a user typed.
std::u16string JoinCommandLine(int argc, char** argv);
