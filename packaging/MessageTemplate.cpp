// Writes the built-in texts as a message file: one text a line in number
// order, CR LF line ends, UTF-8, with the file's escapes (\r \n \t \0 \\), so
// that a translator starts from the exact texts and every line lands on its
// number. Reading the output back gives the built-in table unchanged.
//   nerlo_message_template OUT.txt
#include <cstdio>
#include <string>

#include "foundation/Strings.h"
#include "settings/MessageTexts.h"

namespace {

std::string EscapedLine(std::u16string_view text) {
  std::u16string escaped;
  for (char16_t c : text) {
    switch (c) {
      case u'\\': escaped += u"\\\\"; break;
      case u'\r': escaped += u"\\r"; break;
      case u'\n': escaped += u"\\n"; break;
      case u'\t': escaped += u"\\t"; break;
      case u'\0': escaped += u"\\0"; break;
      default: escaped += c;
    }
  }
  return ToUtf8(escaped) + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: nerlo_message_template OUT.txt\n", stderr);
    return 2;
  }
  std::string out;
  for (int n = 1; n <= kBuiltInMessageCount; ++n) out += EscapedLine(kBuiltInMessageTexts[n]);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
