// A note: one file under the root folder, known by its path relative to the
// root ("Work\shopping.txt"). The class tells how the file's bytes become
// text and back. Note objects are short-lived and hold no text: make one
// from a location (NoteFromURI), use it for one operation, drop it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "foundation/SecureBuffer.h"

class NoteURI;
class PasswordManager;

class MemoNote : NonCopyable {
 public:
  virtual ~MemoNote();

  // A new, empty note object of the same class.
  virtual std::unique_ptr<MemoNote> GetNewInstance() const = 0;
  // ".txt" or ".chi".
  virtual std::u16string_view GetExtension() const = 0;
  // Image index of the note in the tree.
  virtual int GetMemoIcon() const = 0;
  // The note's text (bytes on disk converted from the device code page).
  // False with the last error set; ERROR_INVALID_FUNCTION in the base.
  [[nodiscard]] virtual bool GetMemoBody(PasswordManager* pm, SecureText& text);
  // The note's bytes as on disk (decrypted for an encrypted note), followed
  // by a NUL that size() does not count.
  [[nodiscard]] virtual bool GetMemoBodyA(PasswordManager* pm, SecureBytes& bytes);
  // Writes the bytes (up to their first NUL) as this kind of file.
  [[nodiscard]] virtual bool SaveData(PasswordManager* pm, const SecureBytes& bytes,
                                      std::u16string_view fullPath);
  // Converts an encrypted note into a new plain note beside it and returns
  // that note and its headline; the encrypted file stays. nullptr for a plain
  // note.
  virtual std::unique_ptr<MemoNote> Decrypt(PasswordManager* pm, std::u16string& headline);
  // Deletes the view-state file, overwrites the note with zeros, deletes it.
  [[nodiscard]] virtual bool DeleteMemoData();
  virtual bool IsEncrypted() const { return false; }

  // The note path ("Work\shopping.txt").
  [[nodiscard]] bool SetMemoPath(std::u16string_view path);
  const std::u16string& GetMemoPath() const { return path_; }
  // The root folder (TopDir), "\", the note path.
  std::u16string GetFullPath() const;
  // nerlo://default/ + the note path with "/" separators.
  [[nodiscard]] bool GetURI(NoteURI& uri) const;

  // Names a note that does not exist yet in `folderPath` (relative, ending
  // with "\", or empty for the root) from the headline of `text`; returns
  // the headline with any "(n)" suffix.
  [[nodiscard]] bool InitNewMemo(std::u16string_view folderPath, std::u16string_view text,
                                 std::u16string& headline);
  // Copies the file into `destFolderPath` under its name without "(n)",
  // made unique there. The new note object, or nullptr.
  std::unique_ptr<MemoNote> CopyMemo(std::u16string_view destFolderPath,
                                     std::u16string& headline) const;
  // Renames the file in its folder (name filtered, extension kept). False
  // with ERROR_NO_DATA for an empty name, ERROR_ALREADY_EXISTS when taken.
  [[nodiscard]] bool RenameMemo(std::u16string_view newName);
  // True when the file can be found; `readOnly` tells its read-only attribute.
  [[nodiscard]] bool IsReadOnly(bool& readOnly) const;

 protected:
  std::u16string path_;
};

// Kind 1 (".txt"): a PlainMemoNote, kind 2 (".chi", ".chs"): a
// CryptedMemoNote, with note path = prefix + relative path; other kinds:
// success with no note. A relative path of MAX_PATH characters or more is
// refused with ERROR_FILENAME_EXCED_RANGE.
[[nodiscard]] bool MemoNoteFactory(std::u16string_view prefix, std::u16string_view relativePath,
                                   std::unique_ptr<MemoNote>& note);
// The icon of the note MemoNoteFactory makes for `relativePath` (no
// prefix), without making it: -1 for a kind that is no note; false where
// MemoNoteFactory fails.
[[nodiscard]] bool MemoNoteIcon(std::u16string_view relativePath, int& icon);
// The note a location names; nullptr for a folder or a file that is no note.
std::unique_ptr<MemoNote> NoteFromURI(const NoteURI& uri);
std::unique_ptr<MemoNote> NoteFromURIString(std::u16string_view uri);

// The first line with the file-name filter applied and trailing spaces
// removed; message 14 ("memo") when nothing is left.
std::u16string ExtractHeadline(std::u16string_view text);
// `fullPath` + `extension` (".tmp"), for a file written beside a note; when
// that would pass the platform's path limit, the note's file name is cut so
// that it does not.
std::u16string TempPathBeside(std::u16string_view fullPath, std::u16string_view extension);
// Finds a free name for a new note: TopDir\folder\name.ext, else
// name(1).ext, name(2).ext, ... (only the same extension is tested).
// `folderPath` is relative and ends with "\" (empty for the root).
[[nodiscard]] bool MakeUniqueFileName(std::u16string_view folderPath, std::u16string_view name,
                                      std::u16string_view extension, std::u16string& fullPath,
                                      std::u16string& relativePath, std::u16string& headline);
// The file name without extension and "(n)" suffix: Work\Plan(2).txt -> Plan.
std::u16string GetNameFromPath(std::u16string_view notePath);
// The file can be opened for reading.
bool FileExists(std::u16string_view fullPath);
// Refuses a path relative to the root folder ("\" separators) that could
// lead out of it: a segment that is empty (a final "\" aside), "." or ".."
// (ERROR_INVALID_NAME), or a folder on the way that is a symbolic link
// (ERROR_ACCESS_DENIED). The last segment of a note path may be a link: a
// note that is a link is read through it but never written through it.
[[nodiscard]] bool CheckPathInsideRoot(std::u16string_view root, std::u16string_view relativePath);
// Overwrites the file with zeros in 64-byte blocks, (size / 64) + 1 of them,
// then deletes it. The result is that of the deletion. A symbolic link is
// only removed: the file it points to is never overwritten.
[[nodiscard]] bool WipeFile(std::u16string_view fullPath);
