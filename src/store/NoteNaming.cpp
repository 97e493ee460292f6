// Headlines, unique file names and the file helpers of the note objects.
#include "foundation/DiskFile.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/MemoNote.h"

namespace {

constexpr DWORD kWipeBlock = 64;

}  // namespace

std::u16string ExtractHeadline(std::u16string_view text) {
  // A byte-order mark at the start of the text (a UTF-8 file from another
  // editor) is no part of the name: kept, it would make a second file that
  // looks just like the first.
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  std::size_t end = text.find_first_of(u"\r\n");
  std::u16string headline = FilterFileName(text.substr(0, end));
  TrimTrailingSpaces(headline);
  if (headline.empty()) headline.assign(Msg(kMsgDefaultNoteName));
  return headline;
}

bool MakeUniqueFileName(std::u16string_view folderPath, std::u16string_view name,
                        std::u16string_view extension, std::u16string& fullPath,
                        std::u16string& relativePath, std::u16string& headline) {
  std::u16string base = FilterFileName(name);
  if (base.empty()) base.assign(Msg(kMsgDefaultNoteName));

  const std::u16string& root = Property::Instance().topDir;
  std::u16string stem = root + u'\\' + std::u16string(folderPath) + base;
  std::u16string candidate = stem + std::u16string(extension);
  std::u16string title = base;
  for (long n = 1; FileExists(candidate); ++n) {
    std::u16string suffix = u"(" + ToU16(n) + u")";
    candidate = stem + suffix + std::u16string(extension);
    title = base + suffix;
  }
  // The platform takes no path of MAX_PATH characters or more. Refuse here,
  // with an error the caller can show, before any file is touched.
  if (candidate.size() >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  fullPath = std::move(candidate);
  relativePath = fullPath.substr(root.size() + 1);
  headline = std::move(title);
  return true;
}

std::u16string TempPathBeside(std::u16string_view fullPath, std::u16string_view extension) {
  std::u16string path = std::u16string(fullPath) + std::u16string(extension);
  // The longest path the platform takes is MAX_PATH - 1 characters. A note
  // that could be made must always be saved again: when the extension would
  // push the path past that, the end of the file name gives way instead
  // (never the folder part).
  const std::size_t limit = static_cast<std::size_t>(MAX_PATH) - 1;
  if (path.size() <= limit) return path;
  const std::size_t slash = fullPath.rfind(u'\\');
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  const std::size_t keep = limit - extension.size();
  if (keep <= nameStart) return path;  // no room at all: the platform refuses it
  return std::u16string(fullPath.substr(0, keep)) + std::u16string(extension);
}

std::u16string GetNameFromPath(std::u16string_view notePath) {
  std::size_t slash = notePath.rfind(u'\\');
  std::u16string name(slash == std::u16string_view::npos ? notePath : notePath.substr(slash + 1));
  CutExtension(name);
  CutNumberSuffix(name);
  return name;
}

bool FileExists(std::u16string_view fullPath) {
  HANDLE file = CreateFileW(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool CheckPathInsideRoot(std::u16string_view root, std::u16string_view relativePath) {
  std::u16string walked(root);
  std::size_t start = 0;
  bool checkDisk = true;
  while (start < relativePath.size()) {
    std::size_t end = relativePath.find(u'\\', start);
    const bool last = end == std::u16string_view::npos;
    if (last) end = relativePath.size();
    std::u16string_view segment = relativePath.substr(start, end - start);
    if (segment.empty() || segment == u"." || segment == u"..") {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    walked += u'\\';
    walked += segment;
    // Every folder on the way must be a real folder; the note's own name
    // (the last segment without a final "\") may be a link.
    if (checkDisk && !last) {
      DWORD attributes = GetFileAttributesW(walked);
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        checkDisk = false;  // nothing below a missing folder can be followed
      } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
    }
    start = end + 1;
  }
  return true;
}

bool WipeFile(std::u16string_view fullPath) {
  // Zeros written through a link would land in the file it points to, maybe
  // outside the root folder: a link is removed as what it is.
  DWORD attributes = GetFileAttributesW(fullPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return DeleteFileW(fullPath);
  }
  DiskFile file;
  if (!file.Open(fullPath, GENERIC_WRITE, 0, OPEN_ALWAYS)) return false;
  static const std::uint8_t kZeros[kWipeBlock] = {};
  DWORD blocks = file.GetSize() / kWipeBlock + 1;
  for (DWORD i = 0; i < blocks; ++i) {
    if (!file.Write(kZeros, kWipeBlock)) break;
  }
  // Without a flush the zeros may never leave the page cache before the
  // file is unlinked, and the old blocks would keep the text.
  // A failed flush must not keep the file: removing it is still the best
  // that can be done, and its result is the one returned.
  (void)FlushFileBuffers(file.handle());
  file.Close();
  return DeleteFileW(fullPath);
}
