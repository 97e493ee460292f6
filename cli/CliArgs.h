// The command line of nerlo-cli: the options every command takes (--root,
// --password-file, --help, --version), the command word, its own options and
// its operands. Parsing only checks the form; whether a location exists is
// the command's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses: a wrong use of the tool is told apart from a failed
// operation, so that scripts can tell a typo from a refused password.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Invocation {
  std::string command;                // empty: no command given
  std::vector<std::string> operands;  // in order, after the command word
  bool help = false;
  bool version = false;
  std::optional<std::string> root;          // --root DIR (host path)
  std::optional<std::string> passwordFile;  // --password-file FILE
  // grep
  bool ignoreCase = false;  // -i
  bool encrypted = false;   // --encrypted
  bool fileName = false;    // --filename
  bool invert = false;      // --invert
  bool paths = false;       // --paths: host file paths instead of locations
  bool null = false;        // --null: each result ends with NUL, not LF
  std::optional<std::string> saveAs;  // --save NAME: keep as a virtual folder
};

// What a command accepts.
struct CommandSpec {
  const char* name;
  int minOperands;
  int maxOperands;
  bool takesGrepOptions;
  // True when the command works on the note tree (needs an existing root).
  bool needsRoot;
};

// The description of a command word; nullptr for an unknown one.
const CommandSpec* FindCommand(std::string_view name);

// Parses argv[1..]. False with `error` (one line, without the program
// name) when the form is wrong; --help and --version are accepted without
// a command and let the operand counts go unchecked.
[[nodiscard]] bool ParseArguments(int argc, char** argv, Invocation& invocation,
                                  std::string& error);
