/*
 * Keeps a note's caret position in a small file beside the note. Writing, reading and deleting
 * build the file's path from root and relative path through ViewStatePath, while moving appends
 * the extension to full paths itself. The record is put together byte by byte, so its layout does
 * not depend on the processor's byte order.
 */
#include "store/NoteViewState.h"

#include "foundation/DiskFile.h"
#include "platform/Win32.h"

namespace {

constexpr std::uint8_t kViewStateVersion = 1;
constexpr std::u16string_view kViewStateExtension = u".tdt";

}  // namespace

std::u16string ViewStatePath(std::u16string_view root, std::u16string_view notePath) {
  std::u16string path(root);
  path += u'\\';
  path += notePath;
  path += kViewStateExtension;
  return path;
}

bool WriteViewState(std::u16string_view root, std::u16string_view notePath, std::int32_t position) {
  DiskFile file;
  // The old record is emptied on opening. A write cut short leaves fewer than five bytes, which
  // ReadViewState refuses.
  if (!file.Open(ViewStatePath(root, notePath), GENERIC_WRITE, 0, CREATE_ALWAYS)) return false;
  std::uint32_t value = static_cast<std::uint32_t>(position);
  // Position 300 (0x12C) is stored as 01 2C 01 00 00.
  std::uint8_t record[5] = {kViewStateVersion, static_cast<std::uint8_t>(value & 0xFF),
                            static_cast<std::uint8_t>((value >> 8) & 0xFF),
                            static_cast<std::uint8_t>((value >> 16) & 0xFF),
                            static_cast<std::uint8_t>((value >> 24) & 0xFF)};
  return file.Write(record, sizeof record);
}

bool ReadViewState(std::u16string_view root, std::u16string_view notePath, std::int32_t& position) {
  // Set first, so that every early return below leaves the caller with 0.
  position = 0;
  DiskFile file;
  if (!file.Open(ViewStatePath(root, notePath), GENERIC_READ, 0, OPEN_EXISTING)) return false;
  std::uint8_t version = 0;
  DWORD count = 1;
  if (!file.Read(&version, &count) || count != 1) return false;
  std::uint8_t bytes[4] = {};
  count = 4;
  if (!file.Read(bytes, &count) || count != 4) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  if (version != kViewStateVersion) return true;
  // The top byte is widened to unsigned before its shift, since as an int a value of 0x80 or more
  // would run into the sign bit.
  std::uint32_t value =
      bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  position = static_cast<std::int32_t>(value);
  return true;
}

bool DeleteViewState(std::u16string_view root, std::u16string_view notePath) {
  return DeleteFileW(ViewStatePath(root, notePath));
}

bool MoveViewState(std::u16string_view oldFullNotePath, std::u16string_view newFullNotePath) {
  std::u16string from(oldFullNotePath);
  from += kViewStateExtension;
  std::u16string to(newFullNotePath);
  to += kViewStateExtension;
  // A stale state at the new path gives way; when it cannot, the move below
  // fails on it and reports that.
  (void)DeleteFileW(to);
  return MoveFileW(from, to);
}
