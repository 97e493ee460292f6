/*
 * Tells a file's kind from its last four characters; the length test comes first so that the start
 * of the ending cannot wrap below zero.
 */
#include "foundation/NoteType.h"

#include "foundation/Strings.h"

int GetNoteType(std::u16string_view fileName) {
  if (fileName.size() <= 4) return kNoteTypeNone;
  std::u16string_view ending = fileName.substr(fileName.size() - 4);
  if (EqualsNoCase(ending, u".txt")) return kNoteTypePlain;
  if (EqualsNoCase(ending, u".chi") || EqualsNoCase(ending, u".chs")) return kNoteTypeCrypted;
  if (EqualsNoCase(ending, u".tdt")) return kNoteTypeViewState;
  return kNoteTypeNone;
}
