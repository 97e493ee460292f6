/*
 * Turns the raw argument array into an Invocation and checks it against a fixed table of commands.
 * ParseArguments walks the arguments once, so options may stand before or after the command word;
 * the first non-option becomes the command and later ones operands. Options tied to grep are only
 * noted during the walk, because the command may not be known yet. Afterwards empty values, the
 * command word, the noted options and the operand counts are checked in that order, and the first
 * failure sets the error text.
 */
#include "CliArgs.h"

#include <array>
#include <cstring>

namespace {

// Fields follow CommandSpec: name, least and most operands, grep options allowed, root needed. The
// array size must equal the number of rows: a missing row would leave a null name, which
// FindCommand must not compare.
constexpr std::array<CommandSpec, 11> kCommands = {{
    {"list", 0, 1, false, true},
    {"cat", 1, 1, false, true},
    {"new", 0, 1, false, true},
    {"save", 1, 1, false, true},
    {"encrypt", 1, 1, false, true},
    {"decrypt", 1, 1, false, true},
    {"grep", 1, 2, true, true},
    {"vfolder", 0, 1, false, true},
    {"fingerprint", 0, 0, false, false},
    {"selftest", 0, 0, false, false},
    {"help", 0, 1, false, false},
}};

// "--name=value" or "--name value"; advances `i` past a separate value.
// Returns 0 when `arg` is not this option, 1 when taken, -1 when the value
// is missing.
int TakeValue(std::string_view arg, std::string_view name, int argc, char** argv, int& i,
              std::optional<std::string>& out) {
  if (arg == name) {
    // The next argument is taken whatever it looks like, even one that begins with '-'.
    if (i + 1 >= argc) return -1;
    out = argv[++i];
    return 1;
  }
  // The '=' test keeps a longer option apart: "--root=/n" yields "/n", while "--rooted" is not
  // taken as "--root". "--root=" yields an empty value, which ParseArguments refuses later.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    out = std::string(arg.substr(name.size() + 1));
    return 1;
  }
  return 0;
}

}  // namespace

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& entry : kCommands) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

bool ParseArguments(int argc, char** argv, Invocation& inv, std::string& error) {
  bool optionsEnded = false;
  std::vector<std::string> grepOptions;  // checked once the command is known
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is an ordinary word, and so is everything after "--".
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (inv.command.empty()) {
        inv.command = arg;
      } else {
        inv.operands.emplace_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      inv.help = true;
      continue;
    }
    if (arg == "--version") {
      inv.version = true;
      continue;
    }
    int taken = TakeValue(arg, "--root", argc, argv, i, inv.root);
    if (taken == 0) taken = TakeValue(arg, "--password-file", argc, argv, i, inv.passwordFile);
    bool saveOption = false;  // grep's one option with a value
    if (taken == 0) {
      taken = TakeValue(arg, "--save", argc, argv, i, inv.saveAs);
      saveOption = taken != 0;
    }
    if (taken < 0) {
      error = "option '" + std::string(arg) + "' needs a value";
      return false;
    }
    if (saveOption) grepOptions.emplace_back("--save");
    if (taken > 0) continue;
    if (arg == "-i" || arg == "--ignore-case") {
      inv.ignoreCase = true;
    } else if (arg == "--encrypted") {
      inv.encrypted = true;
    } else if (arg == "--filename") {
      inv.fileName = true;
    } else if (arg == "--invert") {
      inv.invert = true;
    } else if (arg == "--paths") {
      inv.paths = true;
    } else if (arg == "--null") {
      inv.null = true;
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
    grepOptions.emplace_back(arg);
  }

  if (inv.root && inv.root->empty()) {
    error = "option '--root' needs a folder";
    return false;
  }
  if (inv.saveAs && inv.saveAs->empty()) {
    error = "option '--save' needs a name";
    return false;
  }
  if (inv.passwordFile && inv.passwordFile->empty()) {
    error = "option '--password-file' needs a file";
    return false;
  }
  if (inv.command.empty()) {
    if (inv.help || inv.version) return true;
    error = "no command given";
    return false;
  }
  const CommandSpec* entry = FindCommand(inv.command);
  if (!entry) {
    error = "unknown command '" + inv.command + "'";
    return false;
  }
  // Runs before the help shortcut below, so "list -i --help" still fails, naming "-i".
  if (!entry->takesGrepOptions && !grepOptions.empty()) {
    error = "option '" + grepOptions.front() + "' does not apply to '" + inv.command + "'";
    return false;
  }
  if (inv.help || inv.version) return true;
  const int count = static_cast<int>(inv.operands.size());
  if (count < entry->minOperands) {
    error = "'" + inv.command + "' is missing an operand";
    return false;
  }
  // With "list a b" the count 2 exceeds 1, and operands[1], "b", is the first one too many.
  if (count > entry->maxOperands) {
    error =
        "unexpected operand '" + inv.operands[entry->maxOperands] + "' for '" + inv.command + "'";
    return false;
  }
  return true;
}
