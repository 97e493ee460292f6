/*
 * Turns a location into one stored text and answers each question by slicing that text again. Init
 * is the only way in: InitByNotePath and GetParent build a text and pass it on, so the same checks
 * and segment measuring apply to them. The path getters and tests start from PathStart, whose npos
 * for an object without a text makes them give an empty string or false.
 */
#include "store/NoteURI.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"

namespace {

constexpr std::u16string_view kScheme = u"nerlo://";
constexpr std::u16string_view kDefaultPrefix = u"nerlo://default/";

}  // namespace

bool NoteURI::Init(std::u16string_view uri) {
  // Both format refusals come before text_ is touched, so a malformed location leaves the one held
  // earlier in place.
  if (uri.size() < kScheme.size() || !EqualsNoCase(uri.substr(0, kScheme.size()), kScheme)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The longest segment after the scheme sizes the iterator's buffer; the
  // repository name counts as a segment too.
  int maxSegment = 0;
  int slashes = 0;
  std::size_t segmentStart = kScheme.size();
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] != u'/') continue;
    int length = static_cast<int>(i - segmentStart);
    if (length > maxSegment) maxSegment = length;
    ++slashes;
    segmentStart = i + 1;
  }
  int rest = static_cast<int>(uri.size() - segmentStart);
  if (rest > maxSegment) maxSegment = rest;
  if (slashes == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (!text_.Set(uri)) return false;
  maxSegmentLength_ = maxSegment;
  return true;
}

bool NoteURI::InitByNotePath(std::u16string_view notePath) {
  // Only one leading backslash goes. A second would become an empty segment, at which a
  // NoteURIIterator walk ends.
  if (!notePath.empty() && notePath.front() == u'\\') notePath.remove_prefix(1);
  std::u16string uri(kDefaultPrefix);
  uri.reserve(uri.size() + notePath.size());
  for (char16_t c : notePath) uri.push_back(c == u'\\' ? u'/' : c);
  return Init(uri);
}

const char16_t* NoteURI::GetFullURI() const { return text_.Get(); }

std::u16string_view NoteURI::View() const { return text_.View(); }

std::size_t NoteURI::PathStart() const {
  std::u16string_view s = View();
  if (s.size() < kScheme.size()) return std::u16string_view::npos;
  std::size_t slash = s.find(u'/', kScheme.size());
  return slash == std::u16string_view::npos ? slash : slash + 1;
}

std::u16string NoteURI::GetRepositoryName() const {
  std::size_t start = PathStart();
  if (start == std::u16string_view::npos) return {};
  return std::u16string(View().substr(kScheme.size(), start - 1 - kScheme.size()));
}

std::u16string NoteURI::GetFilePath() const {
  std::size_t start = PathStart();
  if (start == std::u16string_view::npos) return {};
  std::u16string path(View().substr(start));
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

namespace {

// Index just after the last "/" of `path` that has a character after it, or
// 0 when there is none.
std::size_t LastSegmentStart(std::u16string_view path) {
  if (path.size() < 2) return 0;
  // The search starts before the last character, so a folder's final "/" is not taken for its
  // separator: "Work/Ideas/" gives 5, the start of "Ideas/".
  std::size_t slash = path.rfind(u'/', path.size() - 2);
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::u16string NoteURI::GetBaseName() const {
  std::size_t start = PathStart();
  if (start == std::u16string_view::npos) return {};
  std::u16string_view path = View().substr(start);
  std::u16string_view base = path.substr(LastSegmentStart(path));
  if (!base.empty() && base.back() == u'/') base.remove_suffix(1);
  return std::u16string(base);
}

bool NoteURI::GetParent(NoteURI& parent) const {
  std::size_t start = PathStart();
  if (start == std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::u16string_view path = View().substr(start);
  // With no inner "/" the helper gives 0, and the cut falls right after the repository's "/": the
  // top.
  return parent.Init(View().substr(0, start + LastSegmentStart(path)));
}

bool NoteURI::IsLeaf() const {
  std::size_t start = PathStart();
  if (start == std::u16string_view::npos) return false;
  std::u16string_view s = View();
  return start < s.size() && s.back() != u'/';
}

bool NoteURI::IsRoot() const {
  std::size_t start = PathStart();
  return start != std::u16string_view::npos && start == View().size();
}

bool NoteURI::IsEncrypted() const {
  // Goes by the name alone; a folder location ends with "/" and so never matches.
  std::u16string_view s = View();
  return s.size() >= 5 && (EndsWith(s, u".chi") || EndsWith(s, u".chs"));
}
