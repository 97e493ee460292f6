// The "-root=" parser on arbitrary command lines. Whatever it yields is a
// piece of the line without trailing backslashes.
#include "FuzzSupport.h"
#include "foundation/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::u16string line = data[0] & 1 ? fuzz::Utf16FromBytes(data + 1, size - 1)
                                          : fuzz::Latin1FromBytes(data + 1, size - 1);
  const std::optional<std::u16string> root = ParseRootOption(line);
  if (root) {
    fuzz::Check(root->size() + 6 <= line.size(), "value longer than the line");
    fuzz::Check(root->empty() || root->back() != u'\\', "trailing backslash kept");
    fuzz::Check(line.find(*root) != std::u16string::npos, "value not taken from the line");
  }
  return 0;
}
