#include "settings/MessageTable.h"

#include <vector>

#include "foundation/Strings.h"
#include "platform/ProgramFiles.h"
#include "platform/Win32.h"
#include "settings/MessageTexts.h"

static_assert(MessageTable::kCount == kBuiltInMessageCount);

namespace {

// Reads the whole file; false (last error set) when it cannot be opened or
// read. Share modes are a formality here but keep the device's read sharing.
bool ReadWholeFile(std::u16string_view path, std::string* bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file);
  if (size == INVALID_FILE_SIZE) {
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return false;
  }
  bytes->assign(size, '\0');
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!ReadFile(file, bytes->data() + done, size - done, &got)) {
      DWORD error = GetLastError();
      CloseHandle(file);
      SetLastError(error);
      return false;
    }
    if (got == 0) break;  // the file shrank while we read it
    done += got;
  }
  bytes->resize(done);
  CloseHandle(file);
  return true;
}

// The escapes of the message file: \n \r \t \\ and \0. A backslash before
// anything else, or at the end of the line, stays, and the next character is
// read normally.
std::u16string Unescape(std::u16string_view line) {
  std::u16string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'\\' && i + 1 < line.size()) {
      char16_t replacement = 0;
      bool known = true;
      switch (line[i + 1]) {
        case u'n':
          replacement = u'\n';
          break;
        case u'r':
          replacement = u'\r';
          break;
        case u't':
          replacement = u'\t';
          break;
        case u'\\':
          replacement = u'\\';
          break;
        case u'0':
          replacement = u'\0';
          break;
        default:
          known = false;
          break;
      }
      if (known) {
        out.push_back(replacement);
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

MessageTable& MessageTable::Instance() {
  static MessageTable table;
  return table;
}

// Filled with the built-in texts right away, so a text asked for before Load
// (or when Load is never called, as in the tests of other folders) is the
// English one rather than nothing.
MessageTable::MessageTable() { Reset(); }

void MessageTable::Reset() {
  texts_[0].clear();
  for (int n = 1; n <= kCount; ++n) texts_[n].assign(kBuiltInMessageTexts[n]);
}

void MessageTable::Load() {
  Reset();
  // Beside the executable, then the user's data folder, then the install's.
  const std::u16string path = MessageFilePath();
  if (path.empty()) return;
  (void)LoadFile(path);  // an unusable file leaves the built-in texts
}

bool MessageTable::LoadFile(std::u16string_view path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  // The file is decoded as a NUL-terminated string: a NUL byte ends the text.
  if (std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  std::u16string text;
  if (!ConvertUtf8ToWide(bytes, text)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }

  // Split first, apply afterwards: the table changes as a whole or not at all.
  // CR LF ends a line, and a lone CR or LF is part of the text; a file with
  // no CR at all (what Linux editors write) has its lines ended by LF. The
  // BOM, if any, is not special and stays at the start of message 1.
  const std::u16string_view lineEnd =
      text.find(u'\r') == std::u16string::npos ? u"\n" : u"\r\n";
  std::vector<std::u16string> lines;
  std::size_t pos = 0;
  while (pos < text.size() && static_cast<int>(lines.size()) < kCount) {
    std::size_t end = text.find(lineEnd, pos);
    if (end == std::u16string::npos) {
      lines.push_back(Unescape(std::u16string_view(text).substr(pos)));
      break;
    }
    lines.push_back(Unescape(std::u16string_view(text).substr(pos, end - pos)));
    pos = end + lineEnd.size();  // a line end followed by nothing adds no empty message
  }
  for (std::size_t i = 0; i < lines.size(); ++i) texts_[i + 1] = std::move(lines[i]);
  return true;
}

const char16_t* MessageTable::Get(int number) const {
  if (number < 1 || number > kCount) return nullptr;
  return texts_[number].c_str();
}

std::u16string_view MessageTable::Text(int number) const {
  if (number < 1 || number > kCount) return {};
  return texts_[number];
}

std::u16string_view Msg(int number) { return MessageTable::Instance().Text(number); }
