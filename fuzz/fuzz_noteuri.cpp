// NoteURI::Init on arbitrary UTF-16 text, then every question a parsed
// location answers, its parent chain and a walk of its segments.
#include "FuzzSupport.h"
#include "store/NoteURI.h"
#include "store/NoteURIIterator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reading: ASCII-friendly Latin-1 or UTF-16.
  const std::u16string text = data[0] & 1 ? fuzz::Utf16FromBytes(data + 1, size - 1)
                                          : fuzz::Latin1FromBytes(data + 1, size - 1);
  NoteURI uri;
  if (!uri.Init(text)) {
    fuzz::Check(GetLastError() == ERROR_INVALID_DATA, "Init failed with another error");
    fuzz::Check(!uri.IsValid(), "a failed Init left a location");
    return 0;
  }
  fuzz::Check(uri.View() == text, "stored text differs");
  (void)uri.GetRepositoryName();
  const std::u16string path = uri.GetFilePath();
  const std::u16string base = uri.GetBaseName();
  fuzz::Check(static_cast<int>(base.size()) <= uri.GetMaxSegmentLength() + 1,
              "base name longer than the longest segment");
  (void)uri.IsLeaf();
  (void)uri.IsRoot();
  (void)uri.IsEncrypted();

  // The parent chain ends at the top, which is its own parent.
  NoteURI current = uri;
  for (int depth = 0; depth <= static_cast<int>(text.size()) + 1; ++depth) {
    NoteURI parent;
    fuzz::Check(current.GetParent(parent), "GetParent failed");
    fuzz::Check(parent.View().size() <= current.View().size(), "parent longer than child");
    if (parent == current) break;
    current = parent;
    fuzz::Check(depth < static_cast<int>(text.size()) + 1, "parent chain does not end");
  }

  NoteURIIterator it(uri);
  fuzz::Check(it.Init(), "iterator Init");
  int segments = 0;
  for (it.First(); it.Current(); it.Next()) {
    fuzz::Check(std::u16string_view(it.Current()).size() <=
                    static_cast<std::size_t>(uri.GetMaxSegmentLength()),
                "segment longer than MaxSegmentLength");
    (void)it.IsLeaf();
    fuzz::Check(++segments <= static_cast<int>(text.size()), "segment walk does not end");
  }

  NoteURI fromPath;
  if (fromPath.InitByNotePath(path)) (void)fromPath.GetFilePath();
  return 0;
}
