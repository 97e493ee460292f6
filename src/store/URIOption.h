// The request and answer record of the repository's operations. The caller
// owns it; the outputs (new headline, new location) are filled by the
// operations that create or rename and released with the record.
#pragma once

#include <optional>
#include <string>

#include "platform/Win32.h"
#include "store/NoteURI.h"

struct URIOption {
  // Questions GetOption answers; combine with |.
  static constexpr DWORD kEncrypted = 1;   // encrypted?
  static constexpr DWORD kRandomName = 2;  // random (".chs") name?
  static constexpr DWORD kKind = 4;        // valid item, folder?
  static constexpr DWORD kAll = 7;

  URIOption() = default;
  explicit URIOption(DWORD f) : flags(f) {}

  DWORD flags = 0;
  // Answer to kEncrypted; for SetOption the wanted state (true: encrypt).
  bool encrypted = false;
  // Answer to kRandomName: the location ends with ".chs".
  bool randomName = false;
  // Answers to kKind: a folder or a note file (".txt", ".chi", ".chs").
  bool valid = false;
  bool folder = false;
  // Outputs of Copy, Rename and SetOption.
  std::optional<std::u16string> newHeadline;
  std::optional<NoteURI> newUri;
};
