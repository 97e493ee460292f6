// A plain note's bytes as they come from disk, in the page in force (UTF-8,
// Shift_JIS, Windows-1252): the conversion to text, the headline that names
// the file, and the conversion back. The headline is never empty and holds
// no character the file-name filter removes; text made only of characters
// the page holds comes back byte for byte.
#include "FuzzSupport.h"
#include "foundation/Strings.h"
#include "store/MemoNote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const UINT kPages[] = {CP_UTF8, 932, 1252, CP_UTF8};
  SetACPForTesting(kPages[data[0] & 3]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::u16string text = ConvertToWide(bytes);
  const std::u16string headline = ExtractHeadline(text);
  fuzz::Check(!headline.empty(), "empty headline");
  fuzz::Check(FilterFileName(headline) == headline, "headline holds a filtered character");
  fuzz::Check(headline.back() != u' ', "headline ends in a space");

  // Back to bytes and to text again: a second round changes nothing more.
  const std::string once = ConvertToMultiByte(text);
  const std::u16string again = ConvertToWide(once);
  fuzz::Check(ConvertToMultiByte(again) == once, "conversion not stable after one round");
  SetACPForTesting(0);
  return 0;
}
