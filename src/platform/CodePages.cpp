// The ANSI code page and the conversions between it and UTF-16, on iconv.
// UTF-8 (65001) uses the platform's own codec; every other page goes through
// iconv to and from UTF-16LE, restarting after each sequence it refuses.
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Utf8Codec.h"
#include "platform/Win32.h"

namespace {

// What iconv_open gives for a page it cannot convert.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::mutex gAcpMutex;
UINT gEnvironmentAcp = 0;  // 0: NERLO_CODEPAGE not read yet
std::atomic<UINT> gTestAcp{0};

// The iconv name of a Windows page number, before asking iconv about it.
std::string CharsetName(UINT codePage) {
  switch (codePage) {
    case CP_UTF8:
      return "UTF-8";
    case 20127:
      return "ASCII";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 20932:
    case 51932:
      return "EUC-JP";
    case 50220:
      return "ISO-2022-JP";
    case 10000:
      return "MACINTOSH";
    case 54936:
      return "GB18030";
    default:
      break;
  }
  if (codePage >= 28591 && codePage <= 28606) {
    return "ISO-8859-" + std::to_string(codePage - 28590);
  }
  // 437, 850, 874, 932, 936, 949, 950, 1250..1258 and the other OEM and
  // ANSI pages carry their Windows number in iconv's name.
  if (codePage >= 37 && codePage <= 1258) return "CP" + std::to_string(codePage);
  return {};
}

// Descriptors are per thread: iconv_t holds conversion state and the
// search worker converts on a second thread.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : open_) {
      if (cd != kNoConverter) iconv_close(cd);
    }
  }
  // toWide: page -> UTF-16LE; else UTF-16LE -> page. kNoConverter when iconv
  // cannot convert that page.
  iconv_t Get(UINT codePage, bool toWide) {
    const auto key = std::make_pair(codePage, toWide);
    auto it = open_.find(key);
    if (it == open_.end()) {
      const std::string name = CharsetName(codePage);
      iconv_t cd = kNoConverter;
      if (!name.empty()) {
        cd = toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
      }
      it = open_.emplace(key, cd).first;
    }
    if (it->second != kNoConverter) {
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // initial state
    }
    return it->second;
  }

 private:
  std::map<std::pair<UINT, bool>, iconv_t> open_;
};

IconvCache& Cache() {
  thread_local IconvCache cache;
  return cache;
}

// The descriptor of this thread for a page other than UTF-8; kNoConverter,
// with ERROR_INVALID_PARAMETER, when iconv cannot convert that page.
iconv_t ConverterFor(UINT codePage, bool toWide) {
  iconv_t cd = Cache().Get(codePage, toWide);
  if (cd == kNoConverter) SetLastError(ERROR_INVALID_PARAMETER);
  return cd;
}

UINT ReadEnvironmentPage() {
  const char* value = std::getenv("NERLO_CODEPAGE");
  if (!value || !*value) return CP_UTF8;
  char* end = nullptr;
  errno = 0;
  const unsigned long page = std::strtoul(value, &end, 10);
  const bool number = errno == 0 && end && *end == '\0' && page > 0 && page < 65536;
  if (number && !CodePageCharset(static_cast<UINT>(page)).empty()) {
    return static_cast<UINT>(page);
  }
  // Named after the program that reads it: the window program or nerlo-cli.
  std::fprintf(stderr,
               "%s: NERLO_CODEPAGE=%s is not a code page this system can convert; using UTF-8 "
               "(65001)\n",
               program_invocation_short_name, value);
  return CP_UTF8;
}

UINT ResolvePage(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

}  // namespace

UINT GetACP() {
  if (const UINT test = gTestAcp.load()) return test;
  std::lock_guard<std::mutex> lock(gAcpMutex);
  if (gEnvironmentAcp == 0) gEnvironmentAcp = ReadEnvironmentPage();
  return gEnvironmentAcp;
}

// 0 also forgets the page read from the environment, so the next GetACP
// reads NERLO_CODEPAGE again.
void SetACPForTesting(UINT codePage) {
  gTestAcp.store(codePage);
  if (codePage == 0) {
    std::lock_guard<std::mutex> lock(gAcpMutex);
    gEnvironmentAcp = 0;
  }
}

std::string CodePageCharset(UINT codePage) {
  if (codePage == CP_UTF8) return "UTF-8";
  if (Cache().Get(codePage, true) == kNoConverter) return {};
  return CharsetName(codePage);
}

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code page 1252, bytes 0x80..0x9F. Windows maps the five bytes the page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 control of the
// same value; glibc's CP1252 refuses them, so this page has its own table.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string Decode1252(std::string_view bytes) {
  std::u16string out;
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : char16_t(b);
  }
  return out;
}

// -1 when the page has no byte for `u`.
int Encode1252(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i) {
    if (k1252High[i] == u) return 0x80 + i;
  }
  return -1;
}

// Pages whose bytes depend on a shift state: a character cannot be checked
// on its own there.
bool IsStateful(UINT codePage) { return codePage == 50220; }

std::u16string FromLittleEndian(const char* data, size_t size) {
  std::u16string out;
  out.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                        (static_cast<unsigned char>(data[i + 1]) << 8)));
  }
  return out;
}

void FlushShiftState(iconv_t cd, std::string& result) {
  char buffer[64];
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  result.append(buffer, sizeof buffer - outLeft);
}

// One iconv call from `in` (both moved on past what it took) into a buffer
// of 4 KiB, whose bytes made go to `sink(data, size)`; the call's errno, or
// 0 when it took everything. E2BIG only says the buffer was full.
template <class Sink>
int ConvertChunk(iconv_t cd, char*& in, size_t& inLeft, const Sink& sink) {
  char buffer[4096];
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const int err = rc == static_cast<size_t>(-1) ? errno : 0;
  sink(buffer, sizeof buffer - outLeft);
  return err;
}

// One pass of iconv over the whole input: a byte the page does not define,
// or a sequence cut off by the end, is carried as an escaped byte.
bool DecodeWithIconv(iconv_t cd, std::string_view bytes, std::u16string& result) {
  result.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    const int err = ConvertChunk(cd, in, inLeft, [&result](const char* data, size_t size) {
      result += FromLittleEndian(data, size);
    });
    if (err == EILSEQ) {
      result.push_back(platform::EscapeByte(static_cast<unsigned char>(*in)));
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (err == EINVAL) {
      for (; inLeft > 0; ++in, --inLeft) {
        result.push_back(platform::EscapeByte(static_cast<unsigned char>(*in)));
      }
    } else if (err != 0 && err != E2BIG) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  return true;
}

// UTF-16 -> page through iconv. An escaped byte goes out as that byte; a
// character the page cannot hold becomes one "?" (a surrogate pair
// included), or stops the conversion with false when `strict`. A stateful
// page first shifts back to its initial state before a "?" or a raw byte.
bool EncodeWithIconv(iconv_t cd, std::u16string_view text, bool strict, std::string& result) {
  std::string little;
  little.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    little[2 * i] = static_cast<char>(text[i] & 0xFF);
    little[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  result.reserve(text.size());
  char* in = little.data();
  size_t inLeft = little.size();
  while (inLeft > 0) {
    const int err = ConvertChunk(
        cd, in, inLeft, [&result](const char* data, size_t size) { result.append(data, size); });
    if (err == EILSEQ || err == EINVAL) {
      FlushShiftState(cd, result);
      const size_t unit = static_cast<size_t>(in - little.data()) / 2;
      size_t skip = 1;
      if (platform::IsEscapedByte(text[unit])) {
        result.push_back(static_cast<char>(platform::EscapedByteValue(text[unit])));
      } else {
        if (strict) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return false;
        }
        if (unit + 1 < text.size() && IsHighSurrogate(text[unit]) &&
            IsLowSurrogate(text[unit + 1])) {
          skip = 2;
        }
        result.push_back('?');
      }
      skip = std::min(skip, inLeft / 2);
      if (skip == 0) break;
      in += 2 * skip;
      inLeft -= 2 * skip;
    } else if (err != 0 && err != E2BIG) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  FlushShiftState(cd, result);
  return true;
}

// The careful pass, taken only when the quick one did not give the input
// back: one character at a time, and a character whose bytes do not come
// back from its own encoding (a page with two byte forms for one character,
// such as the NEC and IBM rows of 932) is carried as escaped bytes instead.
bool DecodeCharByChar(iconv_t toWide, iconv_t fromWide, std::string_view bytes,
                      std::u16string& result) {
  result.clear();
  result.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* start = in;
    char buffer[8];
    char* outPtr = buffer;
    size_t outLeft = 2;  // one UTF-16 unit: iconv stops after one character
    size_t rc = iconv(toWide, &in, &inLeft, &outPtr, &outLeft);
    int err = rc == static_cast<size_t>(-1) ? errno : 0;
    if (err == E2BIG && in == start) {
      outLeft = 4;  // a character outside the BMP
      rc = iconv(toWide, &in, &inLeft, &outPtr, &outLeft);
      err = rc == static_cast<size_t>(-1) ? errno : 0;
    }
    const size_t consumed = static_cast<size_t>(in - start);
    const std::u16string units = FromLittleEndian(buffer, static_cast<size_t>(outPtr - buffer));
    bool same = false;
    if (consumed > 0 && !units.empty()) {
      iconv(fromWide, nullptr, nullptr, nullptr, nullptr);
      std::string back;
      same =
          EncodeWithIconv(fromWide, units, true, back) && back == std::string_view(start, consumed);
    }
    if (same) {
      result += units;
      continue;
    }
    if (consumed == 0 && err != E2BIG && err != EILSEQ && err != EINVAL) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // Carry the first byte and read afresh after it.
    in = start + 1;
    inLeft = bytes.size() - static_cast<size_t>(in - bytes.data());
    result.push_back(platform::EscapeByte(static_cast<unsigned char>(*start)));
    iconv(toWide, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

bool MultiByteToWide(UINT codePage, std::string_view bytes, std::u16string& out) {
  codePage = ResolvePage(codePage);
  if (codePage == CP_UTF8) {
    out = platform::Utf8ToUtf16(bytes);
    return true;
  }
  if (codePage == 1252) {
    out = Decode1252(bytes);
    return true;
  }
  iconv_t cd = ConverterFor(codePage, true);
  if (cd == kNoConverter) return false;
  std::u16string result;
  if (!DecodeWithIconv(cd, bytes, result)) return false;
  if (!IsStateful(codePage)) {
    // Most text gives its bytes back at once; only when it does not is each
    // character checked on its own.
    iconv_t back = ConverterFor(codePage, false);
    if (back == kNoConverter) return false;
    std::string again;
    if (!EncodeWithIconv(back, result, false, again)) return false;
    if (again != bytes) {
      iconv_t toWide = ConverterFor(codePage, true);
      if (!DecodeCharByChar(toWide, back, bytes, result)) return false;
    }
  }
  out = std::move(result);
  return true;
}

bool WideToMultiByte(UINT codePage, std::u16string_view text, std::string& out, DWORD flags) {
  codePage = ResolvePage(codePage);
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  if (codePage == CP_UTF8) {
    if (!strict) {
      out = platform::Utf16ToUtf8(text);
      return true;
    }
    if (!platform::Utf16ToUtf8Exact(text, out)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return false;
    }
    return true;
  }
  if (codePage == 1252) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t u = text[i];
      const int b = Encode1252(u);
      if (b >= 0) {
        result.push_back(static_cast<char>(b));
      } else if (platform::IsEscapedByte(u)) {
        result.push_back(static_cast<char>(platform::EscapedByteValue(u)));
      } else if (strict) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
      } else {
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
        result.push_back('?');
      }
    }
    out = std::move(result);
    return true;
  }
  iconv_t cd = ConverterFor(codePage, false);
  if (cd == kNoConverter) return false;
  std::string result;
  if (!EncodeWithIconv(cd, text, strict, result)) return false;
  out = std::move(result);
  return true;
}
