// The repository's own error codes, set as the thread's last error. They sit
// far above the system's codes so that callers can tell them apart and pick
// the matching message. Some codes carry two meanings, told apart by the
// operation that reported them; each meaning has a name of its own.
#pragma once

#include "platform/Win32.h"

// Rename of a note with a random name: refused, nothing changed.
constexpr DWORD kErrorRandomNameRename = 0x21000001u;
// Encrypting or decrypting a folder: no password was entered.
constexpr DWORD kErrorNoPassword = 0x21000002u;
// A note was converted, but deleting the old file failed (the new one exists).
constexpr DWORD kErrorSourceLeftBehind = 0x22000001u;
// Copy, Move or Rename: the source is not a note or folder, or the
// destination of a copy is not a folder.
constexpr DWORD kErrorNotNoteOrFolder = 0x24000001u;
// Deleting a folder: a file that is not a note was found.
constexpr DWORD kErrorForeignFile = 0x24000002u;
// Encrypting or decrypting a folder: at least one note failed.
constexpr DWORD kErrorSomeNotesFailed = 0x24000002u;
// Deleting a folder: deleting a note file failed.
constexpr DWORD kErrorRemoveFileFailed = 0x24000003u;
// Copy or Move of a folder into itself or into one of its subfolders.
constexpr DWORD kErrorDestinationInsideSource = 0x24000003u;
// Deleting a folder: removing a folder failed.
constexpr DWORD kErrorRemoveDirectoryFailed = 0x24000004u;
