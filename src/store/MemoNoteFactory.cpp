// Making note objects from paths and locations.
#include "foundation/NoteType.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/CryptedMemoNote.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/PlainMemoNote.h"

bool MemoNoteFactory(std::u16string_view prefix, std::u16string_view relativePath,
                     std::unique_ptr<MemoNote>& note) {
  note.reset();
  int type = GetNoteType(relativePath);
  if (type != kNoteTypePlain && type != kNoteTypeCrypted) return true;
  std::u16string path(prefix);
  path += relativePath;
  // Note paths live in MAX_PATH buffers; a longer one names no file the
  // platform could open.
  if (path.size() >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::unique_ptr<MemoNote> made;
  if (type == kNoteTypePlain) {
    made = std::make_unique<PlainMemoNote>();
  } else {
    made = std::make_unique<CryptedMemoNote>();
  }
  if (!made->SetMemoPath(path)) return false;
  note = std::move(made);
  return true;
}

bool MemoNoteIcon(std::u16string_view relativePath, int& icon) {
  icon = -1;
  const int type = GetNoteType(relativePath);
  if (type != kNoteTypePlain && type != kNoteTypeCrypted) return true;
  if (relativePath.size() >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  icon = type == kNoteTypePlain ? PlainMemoNote::kMemoIcon : CryptedMemoNote::kMemoIcon;
  return true;
}

std::unique_ptr<MemoNote> NoteFromURI(const NoteURI& uri) {
  if (!uri.IsValid()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Locations come from settings, bookmarks and files too: one that leads
  // out of the root folder names no note of this store.
  const std::u16string path = uri.GetFilePath();
  if (!CheckPathInsideRoot(Property::Instance().topDir, path)) return nullptr;
  std::unique_ptr<MemoNote> note;
  if (!MemoNoteFactory(u"", path, note)) return nullptr;
  if (!note) SetLastError(ERROR_INVALID_DATA);
  return note;
}

std::unique_ptr<MemoNote> NoteFromURIString(std::u16string_view uri) {
  NoteURI parsed;
  if (!parsed.Init(uri)) return nullptr;
  return NoteFromURI(parsed);
}
