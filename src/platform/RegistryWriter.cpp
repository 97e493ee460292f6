// The writer of the registry file: keys to regedit's text, and the file and
// its backup written so that a crash never leaves half of either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/PlatformInternal.h"
#include "platform/RegistryFile.h"
#include "platform/Utf8Codec.h"

namespace platform::reg {
namespace {

// All of `bytes` to `fd`; 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out.push_back('"');
  for (char c : platform::Utf16ToUtf8(text)) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendHex(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
}

// The text of a REG_SZ value when the text form gives back exactly its bytes:
// an even size ending in one terminator, no other NUL, no line break (the
// format is line-based) and no lone surrogate (UTF-8 cannot carry it).
bool PlainText(const RegValue& value, std::u16string* text) {
  const auto& d = value.data;
  if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) {
    return false;
  }
  text->clear();
  for (size_t i = 0; i + 2 < d.size(); i += 2) {
    const auto c = static_cast<char16_t>(d[i] | (d[i + 1] << 8));
    if (c == 0 || c == u'\r' || c == u'\n') return false;
    text->push_back(c);
  }
  // No unpaired surrogate: an escaped byte (a value read from a file that was
  // not UTF-8) keeps its exact units in the hex form, and the file stays
  // valid UTF-8.
  for (size_t i = 0; i < text->size(); ++i) {
    const char16_t c = (*text)[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text->size() && (*text)[i + 1] >= 0xDC00 &&
        (*text)[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string FormatRegistry(const KeyMap& keys) {
  std::string out = kHeader;
  out += "\n\n";
  for (const auto& [key, values] : keys) {
    out += "[";
    out += platform::Utf16ToUtf8(kHive);
    out += platform::Utf16ToUtf8(key);
    out += "]\n";
    for (const auto& [name, value] : values) {
      if (name.empty()) {
        out += "@";
      } else {
        AppendQuoted(out, name);
      }
      out += "=";
      std::u16string text;
      if (value.type == REG_SZ && PlainText(value, &text)) {
        AppendQuoted(out, text);
      } else if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD n = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                        (static_cast<DWORD>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", n);
        out += digits;
      } else if (value.type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, value.data);
      } else {
        // Any other type, and strings or numbers the forms above would
        // change, keep their exact bytes.
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        out += prefix;
        AppendHex(out, value.data);
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

bool WriteRegistryFile(const std::string& path, const std::string& text) {
  if (!platform::MakeParentFolders(path)) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
    return false;
  }
  int err = WriteAll(fd, text);
  if (!err && fchmod(fd, 0600) != 0) err = errno;
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    SetLastError(ErrnoToWin32(err));
    return false;
  }
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

bool WriteBackup(const std::string& path, const std::string& content, std::string* backupPath) {
  for (int n = 1; n < 100; ++n) {
    std::string candidate = path + ".bak";
    if (n > 1) candidate += "." + std::to_string(n);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(ErrnoToWin32(errno));
      return false;
    }
    int err = WriteAll(fd, content);
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) {
      unlink(candidate.c_str());
      SetLastError(ErrnoToWin32(err));
      return false;
    }
    *backupPath = std::move(candidate);
    return true;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

}  // namespace platform::reg
