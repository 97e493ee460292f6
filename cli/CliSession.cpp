/*
 * Opens the session a command runs in, turns its operands into checked locations below the root
 * folder, and carries text between the standard streams and the notes. Open fills root_ and ties
 * passwords_ to the terminal hooks and, for a command that needs the root, to the repository; the
 * destructor undoes those ties. RootTarget and Resolve build on root_, so they need a session that
 * Open has prepared. Input text passes from ReadStandardInput to InputToNoteText, which checks it
 * against the code page and settles its line ends. Results leave through WriteOut on standard
 * output, errors through Fail on standard error.
 */
#include "CliSession.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CliTerminal.h"
#include "foundation/NoteType.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "platform/Utf8Codec.h"
#include "platform/Registry.h"
#include "search/SearchErrors.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/Repository.h"

namespace {

// Far above any note; the bound also keeps the size arithmetic from wrapping.
constexpr std::size_t kMaxNoteBytes = std::size_t{1} << 32;

// A host folder from the command line, made absolute against the working
// folder (the program's "-root=" does the same).
std::string AbsoluteHostPath(const std::string& path) {
  // With the working folder "/home/u", "notes" gives "/home/u/notes"; in "/" the test of the last
  // character avoids "//notes". When getcwd fails, the path comes back as it was given.
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> cwd(4096);
  if (!getcwd(cwd.data(), cwd.size())) return path;
  std::string absolute(cwd.data());
  if (absolute.empty() || absolute.back() != '/') absolute += '/';
  return absolute + path;
}

// An absolute host path in its one canonical form, so that "./notes",
// "/a//notes" and a link to the folder all compare alike: realpath when the
// path exists; for one that does not (a note about to be made), its folder's
// realpath and its own name; otherwise the path with "//", "/./" and a
// trailing "/" taken out.
std::string CanonicalHostPath(const std::string& path) {
  // Given nullptr, realpath allocates the result itself, so it is copied and then freed here.
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    std::string canonical(resolved);
    std::free(resolved);
    return canonical;
  }
  // "/a//b/./c/" becomes "/a/b/c": empty and "." segments drop out. ".." stays, since taking it
  // out by text alone could name another folder where the path crosses a link.
  std::string lexical;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") lexical += "/" + segment;
    start = end + 1;
  }
  if (lexical.empty()) lexical = "/";
  // For a missing "/link/new.txt", where "/link" leads to "/data/notes", the result is
  // "/data/notes/new.txt". With the only slash at position 0 there is no folder part to resolve,
  // so "/new.txt" stays as it is.
  const std::size_t slash = lexical.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (char* folder = realpath(lexical.substr(0, slash).c_str(), nullptr)) {
      std::string canonical(folder);
      std::free(folder);
      return canonical + lexical.substr(slash);
    }
  }
  return lexical;
}

// The test against INVALID_FILE_ATTRIBUTES must stay: that value has the directory bit set too, so
// a missing path would otherwise pass as a folder.
bool IsFolderOnDisk(std::u16string_view fullPath) {
  DWORD attributes = GetFileAttributesW(fullPath);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Checks the segments of a relative path ("\" separators): none may be
// empty (a trailing "\" aside), "." or "..": a location never leads out of
// the root folder or names one place twice.
bool PathSegmentsValid(std::u16string_view path) {
  // An empty path never enters the loop and is valid: it names the root. "Work\" ends with start
  // equal to the size, so nothing follows its separator, while "\Work" and "a\\b" each yield an
  // empty segment and are refused.
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// The hooks are removed only if Open got as far as installing them, as it can return earlier. The
// repository must let go of passwords_ here, because that member is destroyed right after this
// body.
CliSession::~CliSession() {
  passwords_.ForgetPassword();
  if (hooked_) RemoveTerminalHooks(passwords_);
  Repository::Instance().SetPasswordManager(nullptr);
}

// Gives kExitOk, or the status of the failure it has already reported. The order matters: the
// password file is read before the hooks that take its password, and the settings give the root
// that the later checks use.
int CliSession::Open(bool needsRoot) {
  MessageTable::Instance().Load();

  if (args_.passwordFile) {
    int error = 0;
    if (!ReadPasswordFile(*args_.passwordFile, filePassword_, &error)) {
      return Fail(u"Can't read the password file " + FromUtf8(*args_.passwordFile) + u": " +
                  FromUtf8(std::strerror(error)));
    }
    // Unlike a file that can't be read, a doubtful file mode only prints a warning and the run
    // goes on.
    const std::string warning = PasswordFileModeWarning(*args_.passwordFile);
    if (!warning.empty()) std::fprintf(stderr, "nerlo-cli: %s\n", warning.c_str());
  }

  Property& property = Property::Instance();
  // The override is set before Load, and the root is then taken from property.topDir, so a root
  // from the command line and one from the settings go the same way from here.
  if (args_.root) {
    std::u16string inside = FromHostPath(CanonicalHostPath(AbsoluteHostPath(*args_.root)));
    property.SetOverrideRoot(inside);
  }
  // The settings as the program reads them, but without its first-run
  // dialog: missing values take their defaults.
  bool firstRun = false;
  if (!property.Load(&firstRun)) {
    // The code is taken at once, since the calls that build the message could change the last
    // error.
    const DWORD code = GetLastError();
    return Fail(u"Can't read the settings in " + FromUtf8(RegistryFilePath()) + u": " +
                ErrorReason(code) + u" (" + ToU16(code) + u")");
  }
  // Without trailing separators, root_ + "\" + path joins with a single one. The stripped form is
  // written back so that the settings and the session hold the same root.
  root_ = property.topDir;
  StripTrailingBackslashes(root_);
  property.topDir = root_;

  passwords_.Init(nullptr);
  InstallTerminalHooks(passwords_, FilePassword());
  hooked_ = true;

  // A command that needs no root gets the settings and the password hooks, but neither the check
  // of the root folder nor an initialized repository.
  if (!needsRoot) return kExitOk;
  if (root_.empty()) return Fail(Msg(kMsgRootIsTop));
  if (!IsFolderOnDisk(root_)) {
    return Fail(u"Root folder doesn't exist: " + FromUtf8(ToHostPath(root_)) + u" (" +
                ToU16(ERROR_PATH_NOT_FOUND) + u")");
  }
  RepositoryOptions options;
  options.keepTitle = property.keepTitle != 0;
  options.keepCaret = property.keepCaret != 0;
  options.useSafeFileName = property.useSafeFileName != 0;
  if (!Repository::Instance().Init(root_, options, &passwords_)) {
    return FailWith(kMsgNotEnoughMemory, GetLastError(), "");
  }
  return kExitOk;
}

// relativePath stays empty, which stands for the root. fullPath ends in "\", as Resolve makes it
// for a folder, so that RunList can put "*.*" straight after it.
Target CliSession::RootTarget() const {
  Target target;
  (void)target.uri.Init(u"nerlo://default/");
  target.folder = true;
  target.fullPath = root_ + u'\\';
  return target;
}

bool CliSession::Resolve(std::string_view operand, Want want, Target& target) {
  const std::u16string text = FromUtf8(operand);
  const std::string shown(operand);
  std::u16string path;  // relative, "\" separators
  bool markedFolder = false;

  if (text.size() >= 8 && EqualsNoCase(text.substr(0, 8), u"nerlo://")) {
    NoteURI uri;
    if (!uri.Init(text) || uri.GetRepositoryName() != u"default") {
      Fail(u"Not a location of the note tree: " + text);
      return false;
    }
    path = uri.GetFilePath();
  } else {
    path = text;
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    if (!path.empty() && path[0] == u'\\') {
      // A host path: only one inside the root folder (or the root itself)
      // names a location. Both sides are compared in canonical form.
      const bool marked = path.back() == u'\\';
      const std::string host = CanonicalHostPath(std::string(operand));
      const std::string root = CanonicalHostPath(ToHostPath(root_));
      // A common prefix alone is not enough: with the root "/data/notes", "/data/notes2/a.txt"
      // begins with the same text, but the character after the prefix is "2" and not "/", so it is
      // refused. The root "/" is itself the separator and needs no such test.
      if (host == root) {
        path.clear();
      } else if (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                 (root == "/" || host[root.size()] == '/')) {
        // With the root "/data/notes" (11 characters), "/data/notes/Work/a.txt" leaves
        // "/Work/a.txt", then "\Work\a.txt", and the next step makes it "Work\a.txt". For the root
        // "/" nothing is cut, as its slash is the one erased there.
        path = FromHostPath(host.substr(root == "/" ? 0 : root.size()));
        path.erase(0, 1);  // the "\" after the root
        // The canonical form has lost the trailing separator that marks a folder, so it is put
        // back for the test below.
        if (marked) path += u'\\';
      } else {
        Fail(u"Not below the root folder " + FromUtf8(ToHostPath(root_)) + u": " + text);
        return false;
      }
    }
  }
  if (!path.empty() && path.back() == u'\\') {
    markedFolder = true;
    path.pop_back();
  }
  if (!PathSegmentsValid(path)) {
    Fail(u"Not a location of the note tree: " + text);
    return false;
  }

  const std::u16string fullPath = path.empty() ? root_ : root_ + u'\\' + path;
  const DWORD attributes = GetFileAttributesW(fullPath);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  const bool isFolder = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);

  // For kNoteOrFolder, a missing "Work/" is reported as a missing folder because of its mark,
  // while a missing "Work" goes on to the checks for a note.
  if (want == Want::kFolder || (want == Want::kNoteOrFolder && (markedFolder || isFolder))) {
    if (!isFolder) {
      if (exists) {
        Fail(u"Not a folder but a memo: " + text);
      } else {
        Fail(u"Folder doesn't exist: " + text + u" (" + ToU16(ERROR_PATH_NOT_FOUND) + u")");
      }
      return false;
    }
  } else {
    if (isFolder) {
      Fail(u"Not a memo but a folder: " + text);
      return false;
    }
    // The kind is judged from the path before existence is checked, so a name that can't be a note
    // is refused as such, whether or not the file is there.
    const int type = GetNoteType(path);
    if (markedFolder || type == kNoteTypeNone || type == kNoteTypeViewState) {
      Fail(u"Not a memo: " + text);
      return false;
    }
    if (!exists) {
      FailWith(kMsgCantOpenMemo, ERROR_FILE_NOT_FOUND, shown);
      return false;
    }
  }

  target = Target{};
  target.folder = isFolder;
  target.relativePath = path;
  // A folder's path gets its "\" back, typed or not: "Work" and "Work/" both give "Work\". The
  // root stays empty, or it would become "\".
  if (isFolder && !path.empty()) target.relativePath += u'\\';
  target.fullPath = root_ + u'\\' + target.relativePath;
  if (!target.uri.InitByNotePath(target.relativePath)) {
    FailWith(kMsgCantOpenMemo, GetLastError(), shown);
    return false;
  }
  return true;
}

// Replaces what bytes held; empty input is a success with no bytes. The stack buffer holds note
// text, so it is wiped on each way out.
bool ReadStandardInput(SecureBytes& bytes) {
  bytes.clear();
  unsigned char buffer[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    // A signal can interrupt read before any data came; that is no error, so the read is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SecureZero(buffer, sizeof buffer);
      Fail(u"Can't read standard input: " + FromUtf8(std::strerror(errno)));
      return false;
    }
    if (n == 0) break;
    const std::size_t count = static_cast<std::size_t>(n);
    // The size is tested before the append, so the total can pass kMaxNoteBytes by one buffer at
    // most.
    if (count > sizeof buffer || bytes.size() > kMaxNoteBytes) {
      SecureZero(buffer, sizeof buffer);
      Fail(Msg(kMsgNotEnoughMemory));
      return false;
    }
    bytes.append(buffer, count);
  }
  SecureZero(buffer, sizeof buffer);
  return true;
}

bool InputToNoteText(const SecureBytes& bytes, bool lineFeeds, SecureText& text) {
  std::u16string wide =
      FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // What the code page cannot hold would be saved as "?": refuse instead,
  // before anything is written.
  {
    // A trial only: the converted text is dropped and just the success counts. It is still a copy
    // of the note, so it is wiped.
    std::string check;
    const bool fits = WideToMultiByte(CP_ACP, wide, check, WC_ERR_INVALID_CHARS);
    WipeString(check);
    if (!fits) {
      WipeString(wide);
      Fail(u"The text holds characters that code page " + ToU16(GetACP()) +
           u" can't hold; nothing was saved");
      return false;
    }
  }
  // Note files keep CR LF; a lone LF from a pipe becomes one. A note that
  // has LF line ends keeps them.
  std::size_t lone = 0;
  // Counting first lets text get its final size in one step. "a", LF, "b", CR, LF has 5 characters
  // and one lone LF, so it needs 6. The test here and the one in the copy loop must stay the same,
  // or the copy would not fit the size.
  for (std::size_t i = 0; i < wide.size() && !lineFeeds; ++i) {
    if (wide[i] == u'\n' && (i == 0 || wide[i - 1] != u'\r')) ++lone;
  }
  text.resize(wide.size() + lone);
  std::size_t out = 0;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (!lineFeeds && wide[i] == u'\n' && (i == 0 || wide[i - 1] != u'\r')) text[out++] = u'\r';
    text[out++] = wide[i];
  }
  WipeString(wide);
  return true;
}

// A new note has no line ends of its own to keep, so false asks for CR LF; RunSave passes what the
// existing note uses.
bool ReadNoteText(SecureText& text) {
  SecureBytes bytes;
  return ReadStandardInput(bytes) && InputToNoteText(bytes, false, text);
}

namespace {

// Three digits are written even for small values, so a digit that follows can't be read as part of
// the escape. Byte 27 gives 0, 3, 3, that is "\033".
void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// Control characters (and bytes that are not UTF-8) as C escapes; the rest
// as UTF-8. With `quoted`, also " and \.
std::string EscapeForTerminal(std::u16string_view text, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (platform::IsEscapedByte(c)) {
      AppendOctal(out, platform::EscapedByteValue(c));
      continue;
    }
    // Here continue goes on with the next character of the for loop, while the break of the
    // default case only leaves the switch, for the tests below.
    switch (c) {
      case u'\a': out += "\\a"; continue;
      case u'\b': out += "\\b"; continue;
      case u'\t': out += "\\t"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\v': out += "\\v"; continue;
      case u'\f': out += "\\f"; continue;
      case u'\r': out += "\\r"; continue;
      default: break;
    }
    // Only a quoted name needs these escaped, so that its end and its escapes can be told apart
    // from the text; in Fail's messages a "\" stays single.
    if (quoted && (c == u'"' || c == u'\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsControlCharacter(c)) {
      // Each UTF-8 byte gets its own escape: U+0085, if it came here, would be the bytes C2 85 and
      // give "\302\205".
      for (char b : ToUtf8(std::u16string_view(&c, 1))) AppendOctal(out, static_cast<unsigned char>(b));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      // The two halves of a surrogate pair make one character and must be converted together; the
      // index then steps over the second half.
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else {
      out += ToUtf8(std::u16string_view(&c, 1));
    }
  }
  return out;
}

// A control character such as a tab or line feed would break the columns and lines of a listing. A
// name that begins with a quote is quoted too, so a leading quote in the output tells the quoted
// form; quotes further in change nothing.
bool NeedsQuotes(std::u16string_view name) {
  for (char16_t c : name) {
    if (IsControlCharacter(c) || platform::IsEscapedByte(c)) return true;
  }
  return !name.empty() && name.front() == u'"';
}

}  // namespace

std::string QuoteName(std::u16string_view name) {
  if (!NeedsQuotes(name)) return ToUtf8(name);
  return "\"" + EscapeForTerminal(name, true) + "\"";
}

bool WriteName(std::u16string_view name) { return WriteOut(QuoteName(name) + "\n"); }

// write may take only part of the bytes, so the loop goes on with the rest. A result of 0 counts
// as a failure, or the loop might never end.
bool WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The text goes out without the quoting that WriteName applies.
bool WriteLine(std::u16string_view text) {
  std::string line = ToUtf8(text);
  line += '\n';
  return WriteOut(line);
}

// Returns kExitFailed, so that a command can report and leave in one statement.
int Fail(std::u16string_view text) {
  // One line, and no control character reaches the terminal raw.
  std::u16string oneLine(text);
  // Line breaks become spaces before the escaping, which would otherwise show them as "\r" and
  // "\n".
  for (char16_t& c : oneLine) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  std::string line = EscapeForTerminal(oneLine, false);
  std::fprintf(stderr, "nerlo-cli: %s\n", line.c_str());
  return kExitFailed;
}

// Codes without a wording here give just "error"; the callers in these commands put the number
// into the message as well.
std::u16string ErrorReason(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return u"no such file";
    case ERROR_PATH_NOT_FOUND:
      return u"no such folder";
    case ERROR_ACCESS_DENIED:
      return u"access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return u"not enough memory";
    case ERROR_INVALID_DATA:
      return u"invalid data";
    case ERROR_WRITE_FAULT:
      return u"write failed";
    case ERROR_READ_FAULT:
      return u"read failed";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return u"disk full";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return u"a file of that name exists";
    case ERROR_INVALID_PASSWORD:
      return u"wrong password";
    case ERROR_FILE_CORRUPT:
      return u"damaged file";
    case ERROR_INVALID_NAME:
      return u"invalid name";
    case ERROR_FILENAME_EXCED_RANGE:
      return u"path too long";
    case ERROR_NO_DATA:
      return u"no password given";
    case ERROR_CANCELLED:
      return u"no password given";
    case kErrorRandomNameRename:
      return u"a memo with a random name keeps its name";
    case kErrorNoPassword:
      return u"no password given";
    case kErrorSourceLeftBehind:
      return u"the old file could not be removed";
    case kErrorNotNoteOrFolder:
      return u"not a memo or folder";
    case kErrorSomeNotesFailed:
      return u"some memos failed";
    case kErrorRemoveFileFailed:
      return u"a file could not be removed";
    case kErrorRemoveDirectoryFailed:
      return u"a folder could not be removed";
    case kErrorPatternTooComplex:
      return u"pattern too complex";
    default:
      return u"error";
  }
}

int FailWith(int number, DWORD code, std::string_view subject) {
  std::u16string text(Msg(number));
  // Noted before formatting, which fills the slot. "Save memo failed(%d)." with code 2 and subject
  // "a.txt" gives "Save memo failed(2): a.txt: no such file"; a message without a slot gets " (2)"
  // at its end instead, so the number is shown once.
  const bool hasSlot = text.find(u"%d") != std::u16string::npos;
  if (hasSlot) text = FormatW(text, {static_cast<long long>(code)});
  // "Save memo failed(2).: x" reads badly; the sentence goes on after it.
  if (!text.empty() && text.back() == u'.') text.pop_back();
  if (!subject.empty()) {
    text += u": ";
    text += FromUtf8(subject);
  }
  text += u": ";
  text += ErrorReason(code);
  if (!hasSlot) text += u" (" + ToU16(code) + u")";
  return Fail(text);
}
