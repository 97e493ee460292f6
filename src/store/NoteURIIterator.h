// Walks the path segments of a location one at a time:
//   NoteURIIterator it(uri); if (!it.Init()) ...;
//   for (it.First(); it.Current(); it.Next()) { ... it.IsLeaf() ... }
// nerlo://default/A/b.txt yields "A" (not a leaf), then "b.txt" (a leaf).
#pragma once

#include <cstddef>
#include <string>

class NoteURI;

class NoteURIIterator {
 public:
  // The location is borrowed and must outlive the iterator.
  explicit NoteURIIterator(const NoteURI& uri) : uri_(uri) {}

  // (Re)allocates the segment buffer; false when that fails.
  [[nodiscard]] bool Init();
  // Goes to the first segment of the path.
  void First();
  // The segment just read, or nullptr when it is empty (the walk is over).
  const char16_t* Current() const;
  // Reads the next segment.
  void Next();
  // The position is at the end and the segment is a file name, not a folder.
  bool IsLeaf() const;

 private:
  const NoteURI& uri_;
  std::u16string segment_;
  bool ready_ = false;
  std::size_t pos_ = 0;
};
