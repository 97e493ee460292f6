// The operations of one repository of notes. Locations are borrowed;
// outputs belong to the caller. Every operation returns false and leaves the
// last error set when it fails (platform file errors, ERROR_INVALID_PASSWORD,
// or the repository codes of foundation/RepositoryErrors.h).
#pragma once

#include <string>
#include <string_view>

class NoteURI;
struct URIOption;

class RepositoryImpl {
 public:
  virtual ~RepositoryImpl() = default;

  virtual bool Prepare() { return true; }
  // Saves the new text of an existing note. `headline` receives the current
  // headline, then the new one when the file got a new name; `newUri` the
  // note's location after the save.
  [[nodiscard]] virtual bool Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                                    std::u16string& headline) = 0;
  [[nodiscard]] virtual bool Delete(const NoteURI& uri, URIOption& option) = 0;
  // Into the folder `destFolder`; option.newHeadline / newUri describe the copy.
  [[nodiscard]] virtual bool Copy(const NoteURI& src, const NoteURI& destFolder,
                                  URIOption& option) = 0;
  // Folders only; a note location succeeds without change.
  [[nodiscard]] virtual bool Move(const NoteURI& src, const NoteURI& destFolder,
                                  URIOption& option) = 0;
  [[nodiscard]] virtual bool Rename(const NoteURI& uri, std::u16string_view newName,
                                    URIOption& option) = 0;
  // The title the tree shows: "[root]", the folder name, the file name
  // without extension, or for a ".chs" note the headline of its text.
  [[nodiscard]] virtual bool GetHeadline(const NoteURI& uri, std::u16string& headline) = 0;
  // Answers the questions of option.flags.
  [[nodiscard]] virtual bool GetOption(const NoteURI& uri, URIOption& option) = 0;
  // With URIOption::kEncrypted in flags: encrypts (option.encrypted) or
  // decrypts the note or the whole folder tree.
  [[nodiscard]] virtual bool SetOption(const NoteURI& uri, URIOption& option) = 0;
  // Root path + the location's path with "\" separators.
  [[nodiscard]] virtual bool GetPhysicalPath(const NoteURI& uri, std::u16string& path) = 0;
  // Finishes or offers back what an interrupted save or conversion left in
  // a folder (full path); nothing to do by default.
  virtual bool RecoverLeftovers(std::u16string_view folderFullPath) {
    (void)folderFullPath;
    return true;
  }
};
