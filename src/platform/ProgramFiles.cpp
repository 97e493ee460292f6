#include "platform/ProgramFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PlatformInternal.h"
#include "platform/Win32.h"

// The way from the install's bin folder to its data folder, set by the build
// from the install folders ("../share/nerlo" for the usual layout).
#ifndef NERLO_BIN_TO_DATA
#define NERLO_BIN_TO_DATA "../share/nerlo"
#endif

namespace {

constexpr std::u16string_view kVFolderFile = u"vfolder.xml";
constexpr std::u16string_view kMessageFile = u"NerloMsg.txt";

std::string UserFolder(const char* variable, const char* fallback, const char* leaf) {
  std::string base;
  // A relative value is ignored, as the XDG base directory rules say.
  if (const char* value = std::getenv(variable); value && *value == '/') {
    base = value;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "") + fallback;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + leaf;
}

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  path += u'\\';
  path += name;
  return path;
}

// Drops "." and "name\.." steps, so the data folder reads as a plain path.
std::u16string Normalized(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find(u'\\', pos);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view part = path.substr(pos, end - pos);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::u16string out;
  for (std::u16string_view part : parts) {
    out += u'\\';
    out += part;
  }
  return out.empty() ? std::u16string(u"\\") : out;
}

// A file that a save can replace: the file is writable and so is its folder,
// since the new text goes to a temporary file there that is renamed over it.
bool ReplaceableFile(std::u16string_view path) {
  const std::string host = ToHostPath(path);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (access(host.c_str(), W_OK) != 0) return false;
  const std::string folder = host.substr(0, host.rfind('/') + 1);
  return access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) == 0;
}

bool IsFile(std::u16string_view path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", "/.config", "marnwick"); }

std::string UserDataFolder() { return UserFolder("XDG_DATA_HOME", "/.local/share", "nerlo"); }

std::u16string VFolderFilePathFor(std::u16string_view programFolder) {
  std::u16string beside = Join(programFolder, kVFolderFile);
  if (ReplaceableFile(beside)) return beside;
  return Join(FromHostPath(UserConfigFolder()), kVFolderFile);
}

std::u16string VFolderFilePath() { return VFolderFilePathFor(GetModuleFolder()); }

std::u16string InstalledDataFolderFor(std::u16string_view programFolder) {
  std::string relative = NERLO_BIN_TO_DATA;
  // An absolute data folder (set apart from the prefix) is taken as it is.
  if (!relative.empty() && relative.front() == '/') return Normalized(FromHostPath(relative));
  return Normalized(Join(programFolder, FromHostPath(relative)));
}

std::vector<std::u16string> MessageFileCandidatesFor(std::u16string_view programFolder) {
  return {Join(programFolder, kMessageFile), Join(FromHostPath(UserDataFolder()), kMessageFile),
          Join(InstalledDataFolderFor(programFolder), kMessageFile)};
}

std::u16string MessageFilePath() {
  for (const std::u16string& path : MessageFileCandidatesFor(GetModuleFolder())) {
    if (IsFile(path)) return path;
  }
  return {};
}

namespace platform {

bool MakeParentFolders(const std::string& hostPath) {
  for (std::size_t slash = hostPath.find('/', 1); slash != std::string::npos;
       slash = hostPath.find('/', slash + 1)) {
    const std::string folder = hostPath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
      return false;
    }
  }
  return true;
}

}  // namespace platform

bool CreateParentFolders(std::u16string_view path) {
  return platform::MakeParentFolders(ToHostPath(path));
}
