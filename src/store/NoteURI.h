// The location of a note or folder: "nerlo://" + repository name + "/" +
// path, where a folder's location ends with "/" and a note's with its file
// name. "nerlo://default/" is the top of the note tree, "nerlo://@vfolder/"
// the top of the virtual folders. Copies share one reference-counted text.
#pragma once

#include <string>
#include <string_view>

#include "foundation/SharedString.h"

class NoteURI {
 public:
  NoteURI() = default;

  // Parses a full location. False with ERROR_INVALID_DATA when it does not
  // begin with "nerlo://" (any case) or has no "/" after the scheme. The text
  // is stored in the case in which it was given.
  [[nodiscard]] bool Init(std::u16string_view uri);
  // "nerlo://default/" + a path relative to the root folder ("\" separators,
  // one leading "\" dropped). A trailing "\" gives a folder location.
  [[nodiscard]] bool InitByNotePath(std::u16string_view notePath);

  // The stored location; nullptr before a successful Init.
  const char16_t* GetFullURI() const;
  // The same as a view; empty before a successful Init.
  std::u16string_view View() const;
  bool IsValid() const { return GetFullURI() != nullptr; }

  // "default" or "@vfolder".
  std::u16string GetRepositoryName() const;
  // The path with "\" separators: Work\Ideas\a.txt, Work\Ideas\ (trailing
  // "\" kept), empty for the top.
  std::u16string GetFilePath() const;
  // The last segment without a trailing "/": a.txt, Ideas, empty for the top.
  std::u16string GetBaseName() const;
  // The containing folder, always ending with "/"; the top is its own parent.
  [[nodiscard]] bool GetParent(NoteURI& parent) const;

  // A note: the path is not empty and the location does not end with "/".
  bool IsLeaf() const;
  // The top of a repository: the first "/" after the scheme ends the text.
  bool IsRoot() const;
  // Ends with ".chi" or ".chs", compared with case.
  bool IsEncrypted() const;

  // Length of the longest segment after the scheme (repository name and last
  // segment included); sizes the buffer of NoteURIIterator.
  int GetMaxSegmentLength() const { return maxSegmentLength_; }

  // Exact comparison of the location texts.
  bool operator==(const NoteURI& other) const { return View() == other.View(); }

 private:
  // Index just after the repository's "/", or npos before Init.
  std::size_t PathStart() const;

  int maxSegmentLength_ = 0;
  SharedString text_;
};
