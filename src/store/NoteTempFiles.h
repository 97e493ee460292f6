// The files a change to a note writes beside it before one of them takes a
// note's name: the new text of a save, the new file of a conversion, and the
// old file of a conversion on its way to being wiped. Each is named "~", a
// letter for its kind and three characters of [0-9a-z] ("~s4kq"): five
// characters, no longer than any note's file name (a note's name has an
// extension and at least one character before it), so a temporary file fits
// wherever the note's own path fits. They are no notes: listings leave them
// out, and the repository finds the ones a crash left behind (see
// LocalFileRepository::RecoverLeftovers).
#pragma once

#include <string>
#include <string_view>

#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"

class MemoNote;
class PasswordManager;

enum class TempKind : char16_t {
  kSave = u's',  // the new text of a save; whole only once renamed over the note
  kNew = u'n',   // the new file of a conversion, before it takes its name
  kOld = u'w',   // the old file of a conversion, renamed away to be wiped
};

constexpr std::size_t kTempTokenLength = 3;

std::u16string TempName(TempKind kind, std::u16string_view token);
// True for a name of the temporary form; its kind and token.
bool ParseTempName(std::u16string_view name, TempKind* kind, std::u16string* token);

// The folder part of a full path, with its final "\".
std::u16string FolderOfPath(std::u16string_view fullPath);

// Writes `bytes` as `note`'s kind of file into a new temporary file of
// `kind` in `folderFullPath` (ending with "\") and flushes it to the disk.
// The file takes the permission bits of `templateFile` (the file it is to
// replace) when one is given, else those the umask leaves. A token is drawn
// that is free for every kind, so that a conversion's old file can take the
// same one; it is returned with the path. On failure nothing is left behind
// (a plain text is overwritten before it goes) and the error of the failing
// step is kept.
[[nodiscard]] bool WriteTempNote(MemoNote& note, PasswordManager* pm, const SecureBytes& bytes,
                                 std::u16string_view folderFullPath, TempKind kind,
                                 HANDLE templateFile, std::u16string& token,
                                 std::u16string& tempPath);

// Removes a temporary file that was not used: overwritten first when it may
// hold plain text (it does not begin with the container's mark).
void DiscardTempFile(std::u16string_view tempPath);

// The file begins with the encrypted container's mark "BF01".
bool IsContainerFile(std::u16string_view fullPath);
