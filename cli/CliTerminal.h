// The terminal side of the tool: passwords asked on /dev/tty without echo
// (or read from a file for scripts), yes/no questions, and the hooks that
// carry the core's password requests and message boxes there. Standard input
// and output stay free for note texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/SecureBuffer.h"

class PasswordManager;

// The result of asking for a password.
enum class PasswordAnswer { kGiven, kCancelled, kNoTerminal, kFileError };

// Asks for a password: from the first line of `passwordFile` when one is
// given (the same line serves as the repetition when `confirm` is set),
// otherwise twice on the terminal when `confirm` is set. An empty entry or
// two different entries ask again, up to three times.
PasswordAnswer AskPassword(const std::optional<std::string>& passwordFile, bool confirm,
                           SecureText& password);

// Checks that the password file can be read, without keeping its text.
[[nodiscard]] bool CanReadPasswordFile(const std::string& path, int* error);

// Asks a yes/no question on the terminal ("[y/N]"); false when there is no
// terminal or the answer is anything but y / yes.
bool AskYesNo(std::u16string_view question);

// Routes the password manager's prompt and the core's message boxes to the
// terminal (notices go to standard error). Undone by RemoveTerminalHooks.
void InstallTerminalHooks(PasswordManager& passwords,
                          const std::optional<std::string>& passwordFile);
void RemoveTerminalHooks(PasswordManager& passwords);
