// The --help texts of the tool and of each command, and --version.
#pragma once

#include <string_view>

// The overview of the tool.
const char* ToolHelp();
// The text of one command; nullptr for an unknown word.
const char* CommandHelp(std::string_view command);
// "nerlo-cli version 1.13" and a line break.
const char* VersionText();
