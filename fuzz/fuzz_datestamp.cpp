// FormatDateStamp with arbitrary formats, folder paths and clock fields
// (a broken clock may report any value).
#include <cstring>

#include "FuzzSupport.h"
#include "foundation/DateStamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SYSTEMTIME time;
  std::uint16_t fields[8] = {};
  const std::size_t head = std::min<std::size_t>(size, sizeof fields);
  std::memcpy(fields, data, head);
  time.wYear = fields[0];
  time.wMonth = fields[1];
  time.wDayOfWeek = fields[2];
  time.wDay = fields[3];
  time.wHour = fields[4];
  time.wMinute = fields[5];
  time.wSecond = fields[6];
  time.wMilliseconds = fields[7];
  data += head;
  size -= head;

  // Format and folder path are split at the first NUL byte.
  const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t formatSize = split ? static_cast<std::size_t>(split - data) : size;
  const std::u16string format = fuzz::Latin1FromBytes(data, formatSize);
  const std::u16string folder =
      split ? fuzz::Latin1FromBytes(split + 1, size - formatSize - 1) : std::u16string();

  std::u16string out;
  fuzz::Check(FormatDateStamp(out, format, folder, time), "FormatDateStamp failed");
  // No code yields more than its share: plain characters one each, codes at
  // most the whole folder path (plus its leading "\") or the longest field.
  fuzz::Check(out.size() <= format.size() * (folder.size() + 8), "result out of proportion");
  return 0;
}
