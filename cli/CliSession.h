// One run of the tool: the message table, the settings (with --root as the
// override root), the repository over the root folder, the password manager
// with its terminal prompt; and the helpers every command shares: turning an
// operand into a location, reading standard input, writing results and
// reporting failures in the program's words.
#pragma once

#include <string>
#include <string_view>

#include "CliArgs.h"
#include "crypt/PasswordManager.h"
#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"
#include "store/NoteURI.h"

// What an operand must name.
enum class Want { kNote, kFolder, kNoteOrFolder };

// A resolved operand.
struct Target {
  NoteURI uri;
  bool folder = false;
  // Relative to the root, "\" separators; a folder's ends with "\" (empty
  // for the root itself).
  std::u16string relativePath;
  // The root folder, "\", the relative path.
  std::u16string fullPath;
};

class CliSession {
 public:
  explicit CliSession(const Invocation& invocation) : args_(invocation) {}
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  // Loads texts and settings and sets the note store up. kExitOk, or the
  // exit status after the failure was reported. `needsRoot`: the root
  // folder must exist.
  int Open(bool needsRoot);

  const Invocation& Args() const { return args_; }
  PasswordManager& Passwords() { return passwords_; }
  // The first line of --password-file, read once by Open; null without one.
  const SecureText* FilePassword() const { return args_.passwordFile ? &filePassword_ : nullptr; }
  // The root folder in force (inside form, no trailing "\").
  const std::u16string& Root() const { return root_; }

  // Turns a NOTE / FOLDER / PATH operand into a location of the note tree
  // that exists and is of the wanted kind. False after a report.
  [[nodiscard]] bool Resolve(std::string_view operand, Want want, Target& target);
  // The root folder as a target.
  Target RootTarget() const;

 private:
  const Invocation& args_;
  PasswordManager passwords_;
  SecureText filePassword_;
  std::u16string root_;
  bool hooked_ = false;
};

// Reads all of standard input (UTF-8) as a note's text, with LF line breaks
// made CR LF as note files keep them. False after a report.
[[nodiscard]] bool ReadNoteText(SecureText& text);

// Writes to standard output (UTF-8). False when the output failed.
bool WriteOut(std::string_view bytes);
bool WriteLine(std::u16string_view text);

// "nerlo-cli: " + text on standard error; returns kExitFailed.
int Fail(std::u16string_view text);
int FailUsage(std::u16string_view text);
// Message `number` with the error code in place of its "%d" (or after it),
// then ": subject" and the reason in words:
//   Can't open memo: Work/Plan.chi: wrong password (86)
//   Encryption failed.(86): Work: wrong password
int FailWith(int number, DWORD code, std::string_view subject);
// A short reason for an error code ("wrong password", "no such file").
std::u16string ErrorReason(DWORD code);
