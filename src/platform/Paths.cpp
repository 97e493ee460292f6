// Inside paths ("\home\ann\Notes") and host paths ("/home/ann/Notes").
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PlatformInternal.h"
#include "platform/Utf8Codec.h"
#include "platform/Win32.h"

// Turns paths between the inside form, UTF-16 with backslashes, and the host form, UTF-8 with
// slashes, and finds two folders in the inside form: the executable's and the user's documents.
// CheckedHostPath is the guarded way to a host path: it tests length and characters before it
// calls ToHostPath, which itself refuses nothing.
std::string ToHostPath(std::u16string_view path) {
  std::string host = platform::Utf16ToUtf8(path);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

std::u16string FromHostPath(std::string_view hostPath) {
  std::u16string path = platform::Utf8ToUtf16(hostPath);
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

std::u16string GetModuleFileNameW() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) {
    SetLastError(ErrnoToWin32(errno));
    return {};
  }
  // readlink writes no terminator, so the length it returns sets where the text ends.
  buffer.resize(static_cast<size_t>(n));
  return FromHostPath(buffer);
}

std::u16string GetModuleFolder() {
  std::u16string file = GetModuleFileNameW();
  const auto slash = file.rfind(u'\\');
  if (slash == std::u16string::npos) return {};
  file.resize(slash);
  return file;
}

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

std::u16string GetMyDocumentsFolder() {
  std::string folder;
  // A relative or empty value is passed over in favour of the home folder.
  if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs && *docs == '/') {
    folder = docs;
  } else {
    folder = HomeFolder();
    // A home of "/" gets no second slash, so the result is "/Documents".
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += "Documents";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FromHostPath(folder);
}

namespace platform {

bool CheckedHostPath(std::u16string_view path, std::string* host) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // MAX_PATH counts the terminator, so 259 characters is the longest path.
  if (path.size() >= static_cast<size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // A lone surrogate that carries no byte has no host name.
  if (path.find(u'\0') != std::u16string_view::npos || HasUnpairedSurrogate(path)) {
    // A NUL would end the C string in a host call early and name a shorter path.
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  *host = ToHostPath(path);
  return true;
}

}  // namespace platform
