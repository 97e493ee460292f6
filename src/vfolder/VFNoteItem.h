// One note travelling through a virtual folder's filter chain, with the file
// facts the stages filter and sort on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Win32.h"
#include "store/MemoNote.h"

struct VFNoteItem {
  // The note object; the consumer may take it out (leaving it empty).
  std::unique_ptr<MemoNote> note;
  // The file name without its last four characters (".txt", ".chi", ".chs").
  std::u16string title;
  FILETIME lastWriteTime = 0;
  FILETIME creationTime = 0;
  std::uint64_t size = 0;
};

using VFNoteItemPtr = std::unique_ptr<VFNoteItem>;
