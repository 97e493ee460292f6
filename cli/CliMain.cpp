// nerlo-cli: scripted and headless access to the notes of Nerlo, through
// the same core library and settings as the program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CliArgs.h"
#include "CliCommands.h"
#include "CliHelp.h"
#include "CliSession.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"

namespace {

int UsageError(const std::string& error, const std::string& command) {
  std::string hint = command.empty() || !FindCommand(command) ? "nerlo-cli --help"
                                                              : "nerlo-cli " + command + " --help";
  std::fprintf(stderr, "nerlo-cli: %s (see %s)\n", error.c_str(), hint.c_str());
  return kExitUsage;
}

int Dispatch(CliSession& session) {
  const std::string& command = session.Args().command;
  if (command == "list") return RunList(session);
  if (command == "cat") return RunCat(session);
  if (command == "new") return RunNew(session);
  if (command == "save") return RunSave(session);
  if (command == "encrypt") return RunConvert(session, true);
  if (command == "decrypt") return RunConvert(session, false);
  if (command == "grep") return RunGrep(session);
  if (command == "vfolder") return RunVFolder(session);
  if (command == "fingerprint") return RunFingerprint(session);
  if (command == "selftest") return RunSelfTest(session);
  return UsageError("unknown command '" + command + "'", "");
}

}  // namespace

int main(int argc, char** argv) {
  // Passwords and decrypted text must never reach a core file.
  if (!DisableCoreDumps()) std::fputs("nerlo-cli: could not turn core dumps off\n", stderr);
  Invocation invocation;
  std::string error;
  if (!ParseArguments(argc, argv, invocation, error)) {
    return UsageError(error, invocation.command);
  }
  if (invocation.version) {
    std::fputs(VersionText(), stdout);
    return kExitOk;
  }
  if (invocation.command == "help") {
    if (invocation.operands.empty()) {
      std::fputs(ToolHelp(), stdout);
      return kExitOk;
    }
    const char* text = CommandHelp(invocation.operands[0]);
    if (!text) return UsageError("unknown command '" + invocation.operands[0] + "'", "");
    std::fputs(text, stdout);
    return kExitOk;
  }
  if (invocation.help) {
    const char* text = invocation.command.empty() ? ToolHelp() : CommandHelp(invocation.command);
    std::fputs(text ? text : ToolHelp(), stdout);
    return kExitOk;
  }

  // Random note names draw from rand(), as in the program.
  std::srand(GetTickCount());
  const CommandSpec* entry = FindCommand(invocation.command);
  CliSession session(invocation);
  const int opened = session.Open(entry->needsRoot);
  // grep tells every error by 2, so that 1 means "nothing matched".
  if (opened != kExitOk) return invocation.command == "grep" ? kExitUsage : opened;
  return Dispatch(session);
}
