/*
 * Steps through a location's path, with pos_ kept just past the "/" that ended the segment last
 * read. Init has to come first, because Current gives nullptr until ready_ is set; First then
 * skips the repository name and lets Next read the first segment.
 */
#include "store/NoteURIIterator.h"

#include "store/NoteURI.h"

bool NoteURIIterator::Init() {
  segment_.clear();
  segment_.reserve(static_cast<std::size_t>(uri_.GetMaxSegmentLength()) + 1);
  ready_ = true;
  pos_ = 0;
  return true;
}

void NoteURIIterator::First() {
  std::u16string_view s = uri_.View();
  constexpr std::size_t kSchemeLength = 8;  // "nerlo://"
  std::size_t slash =
      s.size() < kSchemeLength ? std::u16string_view::npos : s.find(u'/', kSchemeLength);
  pos_ = slash == std::u16string_view::npos ? s.size() : slash + 1;
  Next();
}

const char16_t* NoteURIIterator::Current() const {
  return ready_ && !segment_.empty() ? segment_.c_str() : nullptr;
}

void NoteURIIterator::Next() {
  std::u16string_view s = uri_.View();
  segment_.clear();
  if (pos_ >= s.size()) {
    pos_ = s.size();
    return;
  }
  std::size_t slash = s.find(u'/', pos_);
  std::size_t end = slash == std::u16string_view::npos ? s.size() : slash;
  segment_.assign(s.substr(pos_, end - pos_));
  pos_ = slash == std::u16string_view::npos ? s.size() : slash + 1;
}

bool NoteURIIterator::IsLeaf() const {
  std::u16string_view s = uri_.View();
  // The position also reaches the end after a last folder, so the final "/" decides.
  return !s.empty() && pos_ == s.size() && s.back() != u'/';
}
