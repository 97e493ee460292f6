/*
 * Carries password requests, yes/no questions and message boxes to the controlling terminal,
 * leaving standard input and output alone. The installed prompt calls AskPassword, which answers
 * with the password file's line when there is one and otherwise reads hidden lines from /dev/tty,
 * then converts the bytes to wide text. Message boxes become a line on standard error or a
 * question for AskYesNo. While the echo is off, the saved terminal settings and old signal
 * handlers sit in globals for the signal handler, so one hidden read may run at a time.
 */
#include "CliTerminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/NonCopyable.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"

namespace {

constexpr int kMaxTries = 3;
// Counted in UTF-8 bytes, not characters, and applied both to typed lines and to the password
// file's first line.
constexpr std::size_t kMaxPasswordBytes = 1024;

// The terminal whose echo is off while a password is typed, so that a
// signal can turn it back on before the process ends.
volatile sig_atomic_t gEchoOffFd = -1;
struct termios gSavedTermios;
struct sigaction gOldInt, gOldTerm, gOldHup, gOldQuit;

// The signal is blocked while its handler runs, so the raised one arrives after the return and
// ends the process by the default action; the parent still sees which signal it was.
void RestoreEchoOnSignal(int sig) {
  if (gEchoOffFd >= 0) tcsetattr(gEchoOffFd, TCSAFLUSH, &gSavedTermios);
  signal(sig, SIG_DFL);
  raise(sig);
}

class Tty : NonCopyable {
 public:
  // Opening /dev/tty fails for a process without a controlling terminal, which is how callers
  // learn that nobody can be asked.
  Tty() { fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }
  ~Tty() {
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }

  void Write(std::string_view text) const {
    while (!text.empty()) {
      ssize_t n = write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // One line without its line break, byte by byte so that no stdio buffer
  // keeps a copy. False at end of input before any byte.
  bool ReadLine(SecureBytes& line) const {
    line.clear();
    bool any = false;
    for (;;) {
      unsigned char c = 0;
      ssize_t n = read(fd_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      // Input that ends after "abc" without a line feed still counts as the line "abc"; false
      // means not one byte came.
      if (n <= 0) return any;
      any = true;
      if (c == '\n') break;
      // Bytes past the limit are still read, only not stored, so the rest of a long line does not
      // become the next answer.
      if (line.size() < kMaxPasswordBytes) line.append(&c, 1);
      c = 0;
    }
    if (!line.empty() && line[line.size() - 1] == '\r') line.resize(line.size() - 1);
    return true;
  }

  // A line typed with the echo off.
  bool ReadHidden(std::string_view prompt, SecureBytes& line) const {
    struct termios saved;
    const bool isTerminal = tcgetattr(fd_, &saved) == 0;
    if (isTerminal) {
      struct termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
      // Canonical mode leaves line editing to the terminal driver, so the erase key works although
      // nothing is shown.
      quiet.c_lflag |= ICANON;
      gSavedTermios = saved;
      struct sigaction act {};
      act.sa_handler = RestoreEchoOnSignal;
      sigemptyset(&act.sa_mask);
      sigaction(SIGINT, &act, &gOldInt);
      sigaction(SIGTERM, &act, &gOldTerm);
      sigaction(SIGHUP, &act, &gOldHup);
      sigaction(SIGQUIT, &act, &gOldQuit);
      // Set after the settings and handlers are in place but before the echo goes off; the other
      // way round, a signal in between would leave the user's shell without echo.
      gEchoOffFd = fd_;
      tcsetattr(fd_, TCSAFLUSH, &quiet);
    }
    Write(prompt);
    bool ok = ReadLine(line);
    if (isTerminal) {
      // Echo first, handlers last: a signal arriving in between still finds a handler that can
      // restore the terminal.
      tcsetattr(fd_, TCSAFLUSH, &saved);
      gEchoOffFd = -1;
      sigaction(SIGINT, &gOldInt, nullptr);
      sigaction(SIGTERM, &gOldTerm, nullptr);
      sigaction(SIGHUP, &gOldHup, nullptr);
      sigaction(SIGQUIT, &gOldQuit, nullptr);
    }
    // The user's Enter was not echoed, so the cursor is still on the prompt's line.
    Write("\n");
    return ok;
  }

 private:
  int fd_ = -1;
};

// UTF-8 bytes (terminal, file) into the wide text the password manager
// takes; every copy on the way is wiped.
void ToSecureText(const SecureBytes& bytes, SecureText& text) {
  std::u16string wide =
      FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  text.assign(wide.data(), wide.size());
  WipeString(wide);
}

// The first line of the file, without its line break.
bool ReadFirstLine(const std::string& path, SecureBytes& line, int* error) {
  line.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  unsigned char buffer[256];
  bool done = false;
  while (!done) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before the wipe and close, which may change errno.
      if (error) *error = errno;
      SecureZero(buffer, sizeof buffer);
      close(fd);
      return false;
    }
    // An empty file succeeds with an empty line; AskPassword later treats that as a cancelled
    // request.
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n' || line.size() >= kMaxPasswordBytes) {
        done = true;
        break;
      }
      line.append(&buffer[i], 1);
    }
  }
  SecureZero(buffer, sizeof buffer);
  close(fd);
  if (!line.empty() && line[line.size() - 1] == '\r') line.resize(line.size() - 1);
  return true;
}

std::string PromptText(bool again) {
  std::string prompt = ToUtf8(Msg(kMsgPassword));
  return prompt + (again ? " (again): " : ": ");
}

// Empty and differing entries use up the same three tries: an empty line, then "ab" and "ac", then
// "ab" twice succeeds on the last. End of input cancels at once.
PasswordAnswer AskOnTerminal(bool confirm, SecureText& password) {
  Tty tty;
  if (!tty.IsOpen()) return PasswordAnswer::kNoTerminal;
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    SecureBytes first;
    if (!tty.ReadHidden(PromptText(false), first)) return PasswordAnswer::kCancelled;
    if (first.empty()) continue;  // as the dialog: an empty field asks again
    if (confirm) {
      SecureBytes second;
      if (!tty.ReadHidden(PromptText(true), second)) return PasswordAnswer::kCancelled;
      if (first.view() != second.view()) {
        tty.Write(ToUtf8(Msg(kMsgPasswordsDiffer)) + "\n");
        continue;
      }
    }
    ToSecureText(first, password);
    return PasswordAnswer::kGiven;
  }
  return PasswordAnswer::kCancelled;
}

// One line for standard error: line breaks of a message text become spaces.
std::string OneLine(std::u16string_view text) {
  std::string line = ToUtf8(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

int TerminalMessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) {
  // The low four bits select the button set; icon and default-button flags lie above them.
  const unsigned buttons = type & 0xF;
  std::u16string line(caption);
  line += u": ";
  line += text;
  if (buttons == MB_OK) {
    std::fprintf(stderr, "nerlo-cli: %s\n", OneLine(line).c_str());
    return IDOK;
  }
  const bool yes = AskYesNo(line);
  if (buttons == MB_OKCANCEL) return yes ? IDOK : IDCANCEL;
  return yes ? IDYES : IDNO;
}

}  // namespace

// Clearing first means the caller holds an empty password unless the result is kGiven. An empty
// file line cancels and does not fall back to the terminal.
PasswordAnswer AskPassword(const SecureText* filePassword, bool confirm, SecureText& password) {
  password.clear();
  if (!filePassword) return AskOnTerminal(confirm, password);
  if (filePassword->empty()) return PasswordAnswer::kCancelled;
  password.assign(filePassword->data(), filePassword->size());
  return PasswordAnswer::kGiven;
}

bool ReadPasswordFile(const std::string& path, SecureText& line, int* error) {
  SecureBytes bytes;
  if (!ReadFirstLine(path, bytes, error)) return false;
  ToSecureText(bytes, line);
  return true;
}

std::string PasswordFileModeWarning(const std::string& path) {
  struct stat st {};
  // Pipes and devices get no warning, nor does a path that cannot be examined.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Mode 0640 leaves 0040 under this mask and is reported as "0640"; 0600 leaves 0. Execute bits
  // do not count.
  constexpr mode_t kShared = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if ((st.st_mode & kShared) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "warning: the password file " + path + " has mode " + mode +
         ": others may read or change it (chmod 600 keeps it private)";
}

bool AskYesNo(std::u16string_view question) {
  Tty tty;
  if (!tty.IsOpen()) {
    std::fprintf(stderr, "nerlo-cli: %s No (no terminal to ask)\n", OneLine(question).c_str());
    return false;
  }
  tty.Write(OneLine(question) + " [y/N] ");
  SecureBytes answer;
  if (!tty.ReadLine(answer)) return false;
  std::string word(reinterpret_cast<const char*>(answer.data()), answer.size());
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole line must match after lowercasing: "YES" agrees, while " y" with a leading space or
  // an empty line declines.
  return word == "y" || word == "yes";
}

void InstallTerminalHooks(PasswordManager& passwords, const SecureText* filePassword) {
  // The prompt keeps the bare pointer, so the password text must outlive the hook, until
  // RemoveTerminalHooks.
  passwords.SetPrompt([filePassword](bool confirm, SecureText& password) {
    PasswordAnswer answer = AskPassword(filePassword, confirm, password);
    // A folder operation may ask once per note; say why only once.
    static bool told = false;
    if (told) return answer == PasswordAnswer::kGiven ? IDOK : IDCANCEL;
    // Only a missing terminal sets the flag; a cancelled prompt prints nothing and leaves it
    // clear.
    told = answer == PasswordAnswer::kNoTerminal;
    if (answer == PasswordAnswer::kNoTerminal) {
      std::fputs("nerlo-cli: a password is needed: no terminal to ask on (use --password-file)\n",
                 stderr);
    }
    return answer == PasswordAnswer::kGiven ? IDOK : IDCANCEL;
  });
  SetMessageBoxHandler(TerminalMessageBox);
}

void RemoveTerminalHooks(PasswordManager& passwords) {
  passwords.SetPrompt(nullptr);
  SetMessageBoxHandler(nullptr);
}
