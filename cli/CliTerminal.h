// The terminal side of the tool: passwords asked on /dev/tty without echo
// (or read from a file for scripts), yes/no questions, and the hooks that
// carry the core's password requests and message boxes there. Standard input
// and output stay free for note texts.
#pragma once

#include <string>
#include <string_view>

#include "foundation/SecureBuffer.h"

class PasswordManager;

// The result of asking for a password.
enum class PasswordAnswer { kGiven, kCancelled, kNoTerminal };

// Asks for a password: the first line of the password file when the run
// has one (`filePassword`, read once at the start, serves as the repetition
// too when `confirm` is set), otherwise on the terminal, twice when
// `confirm` is set. An empty entry or two different entries ask again, up
// to three times.
PasswordAnswer AskPassword(const SecureText* filePassword, bool confirm, SecureText& password);

// Reads the first line of the password file, once: a pipe, a FIFO or
// /dev/stdin can be read only once, so the line is kept for the whole run.
[[nodiscard]] bool ReadPasswordFile(const std::string& path, SecureText& line, int* error);

// The warning for a password file that the group or others may read or
// write ("" when its mode is private), as ssh warns about key files. The
// file is still read: the warning tells the user to tighten it.
std::string PasswordFileModeWarning(const std::string& path);

// Asks a yes/no question on the terminal ("[y/N]"); false when there is no
// terminal or the answer is anything but y / yes.
bool AskYesNo(std::u16string_view question);

// Routes the password manager's prompt and the core's message boxes to the
// terminal (notices go to standard error); with `filePassword` (borrowed,
// null without a password file) the prompt answers with that line. Undone by
// RemoveTerminalHooks.
void InstallTerminalHooks(PasswordManager& passwords, const SecureText* filePassword);
void RemoveTerminalHooks(PasswordManager& passwords);
