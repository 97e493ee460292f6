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
#include "foundation/NonCopyable.h"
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

class CliSession : NonCopyable {
 public:
  explicit CliSession(const Invocation& invocation) : args_(invocation) {}
  ~CliSession();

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

// Reads all of standard input. False after a report.
[[nodiscard]] bool ReadStandardInput(SecureBytes& bytes);
// Standard input's bytes (UTF-8; bytes that are not UTF-8 are carried
// unchanged) as a note's text. Unless `lineFeeds`, LF line breaks are made
// CR LF as note files keep them. False after a report, with nothing written,
// when the text holds characters the code page in force cannot hold.
[[nodiscard]] bool InputToNoteText(const SecureBytes& bytes, bool lineFeeds, SecureText& text);
// Both, for a new note (CR LF).
[[nodiscard]] bool ReadNoteText(SecureText& text);

// A name or location as one field of a line of output: as it is when it
// holds nothing a terminal acts on, else in double quotes with C escapes
// (\t, \n, \", \\, \ooo for other control characters and for bytes that
// are not UTF-8), as git and ls print such names.
std::string QuoteName(std::u16string_view name);
// QuoteName(name) and a line feed on standard output.
bool WriteName(std::u16string_view name);

// Writes to standard output (UTF-8). False when the output failed.
bool WriteOut(std::string_view bytes);
bool WriteLine(std::u16string_view text);

// "nerlo-cli: " + text on standard error; returns kExitFailed.
int Fail(std::u16string_view text);
// Message `number` with the error code in place of its "%d" (or after it),
// then ": subject" and the reason in words:
//   Can't open memo: Work/Plan.chi: wrong password (86)
//   Encryption failed.(86): Work: wrong password
int FailWith(int number, DWORD code, std::string_view subject);
// A short reason for an error code ("wrong password", "no such file").
std::u16string ErrorReason(DWORD code);
