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

constexpr char16_t kReplacement = 0xFFFD;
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

bool MultiByteToWide(UINT codePage, std::string_view bytes, std::u16string& out) {
  codePage = ResolvePage(codePage);
  if (codePage == CP_UTF8) {
    out = platform::Utf8ToUtf16(bytes);
    return true;
  }
  iconv_t cd = ConverterFor(codePage, true);
  if (cd == kNoConverter) return false;
  std::u16string result;
  result.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int err = rc == static_cast<size_t>(-1) ? errno : 0;
    const size_t produced = sizeof buffer - outLeft;
    for (size_t i = 0; i + 1 < produced; i += 2) {
      result.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                             (static_cast<unsigned char>(buffer[i + 1]) << 8)));
    }
    if (err == EILSEQ) {
      // A byte the page does not define: one U+FFFD, then go on after it.
      result.push_back(kReplacement);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (err == EINVAL) {
      // A sequence cut off by the end of the input.
      result.push_back(kReplacement);
      break;
    } else if (err != 0 && err != E2BIG) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  out = std::move(result);
  return true;
}

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void FlushShiftState(iconv_t cd, std::string& result) {
  char buffer[64];
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  result.append(buffer, sizeof buffer - outLeft);
}

}  // namespace

bool WideToMultiByte(UINT codePage, std::u16string_view text, std::string& out) {
  codePage = ResolvePage(codePage);
  if (codePage == CP_UTF8) {
    out = platform::Utf16ToUtf8(text);
    return true;
  }
  iconv_t cd = ConverterFor(codePage, false);
  if (cd == kNoConverter) return false;
  std::string little;
  little.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    little[2 * i] = static_cast<char>(text[i] & 0xFF);
    little[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  std::string result;
  result.reserve(text.size());
  char* in = little.data();
  size_t inLeft = little.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int err = rc == static_cast<size_t>(-1) ? errno : 0;
    result.append(buffer, sizeof buffer - outLeft);
    if (err == EILSEQ || err == EINVAL) {
      // A character the page cannot hold (or a lone surrogate): one "?" for
      // the whole character, so a surrogate pair gives a single "?". A
      // stateful page (ISO-2022-JP) first shifts back to its initial state.
      FlushShiftState(cd, result);
      const size_t unit = static_cast<size_t>(in - little.data()) / 2;
      size_t skip = 1;
      if (unit + 1 < text.size() && IsHighSurrogate(text[unit]) && IsLowSurrogate(text[unit + 1])) {
        skip = 2;
      }
      result.push_back('?');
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
  out = std::move(result);
  return true;
}
