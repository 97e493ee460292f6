// Reads a plain note's bytes for searching with as few system calls as a
// file allows: open, one read into a buffer kept from note to note, close.
// The tree search and the grep stage read every note they pass, so this is
// their hot path; the bytes are searched as they are, never converted.
// Notes of one folder come one after another in a walk, so the folder is
// kept open and each note opened relative to it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"

class NoteFileReader : NonCopyable {
 public:
  ~NoteFileReader();

  // The whole file at `fullPath` (inside form). False with the last error
  // set (ERROR_FILE_NOT_FOUND for a file that has gone, ...). The bytes stay
  // valid until the next Read or Wipe.
  [[nodiscard]] bool Read(std::u16string_view fullPath, std::string_view& bytes);
  // Overwrites what the last Read left in the buffer.
  void Wipe();
  // Between these two calls (one walk) the folder of the last note read is
  // kept open. Outside them every note is opened by its full path, so a
  // folder replaced later is never read through the old one.
  void KeepFolders();
  void ReleaseFolder();

 private:
  // Makes room for at least `size` bytes, keeping the bytes read so far.
  void Grow(std::size_t size);

  // Left uninitialised: only the pages a read writes are ever touched, so a
  // worker reading short notes holds a page or two of it, not all of it.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // The folder of the last note read, kept open so that the next note in
  // the same folder is opened by its name alone instead of by a full path
  // that the system must resolve folder by folder again.
  std::string folder_;
  int folderFd_ = -1;
  bool keepFolders_ = false;
};
