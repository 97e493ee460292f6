#include "platform/Utf8Codec.h"

#include <cstdint>

namespace platform {
namespace {

// Where the encoder's bytes go: appended to a string, counted, or written
// through a pointer into room already made.
struct StringSink {
  std::string& out;
  void Reserve(size_t n) { out.reserve(out.size() + n); }
  void Put(char b) { out.push_back(b); }
  void PutAscii(const char16_t* from, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    char* to = out.data() + at;
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<char>(from[i]);
  }
};

struct CountSink {
  size_t n = 0;
  void Reserve(size_t) {}
  void Put(char) { ++n; }
  void PutAscii(const char16_t*, size_t count) { n += count; }
};

struct PointerSink {
  char* to;
  void Reserve(size_t) {}
  void Put(char b) { *to++ = b; }
  void PutAscii(const char16_t* from, size_t n) {
    for (size_t i = 0; i < n; ++i) *to++ = static_cast<char>(from[i]);
  }
};

template <typename Sink>
void AppendUtf8(Sink& out, char32_t c) {
  if (c < 0x80) {
    out.Put(static_cast<char>(c));
  } else if (c < 0x800) {
    out.Put(static_cast<char>(0xC0 | (c >> 6)));
    out.Put(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.Put(static_cast<char>(0xE0 | (c >> 12)));
    out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.Put(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.Put(static_cast<char>(0xF0 | (c >> 18)));
    out.Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.Put(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// False at the first unpaired surrogate that is not an escaped byte when
// `exact`; otherwise such a unit is written as U+FFFD.
template <typename Sink>
bool Encode(std::u16string_view text, Sink& out, bool exact) {
  out.Reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      // A run of ASCII (all of most paths and notes) goes in at once.
      size_t end = i + 1;
      while (end < text.size() && text[end] < 0x80) ++end;
      out.PutAscii(text.data() + i, end - i);
      i = end - 1;
    } else if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      const char32_t c =
          0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      AppendUtf8(out, c);
      ++i;
    } else if (IsEscapedByte(u)) {
      out.Put(static_cast<char>(EscapedByteValue(u)));
    } else if (IsHigh(u) || IsLow(u)) {
      if (exact) return false;
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return true;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  StringSink sink{out};
  Encode(text, sink, false);
  return out;
}

size_t Utf16ToUtf8Length(std::u16string_view text) {
  CountSink sink;
  Encode(text, sink, false);
  return sink.n;
}

void Utf16ToUtf8(std::u16string_view text, char* out) {
  PointerSink sink{out};
  Encode(text, sink, false);
}

bool Utf16ToUtf8Exact(std::u16string_view text, std::string& out) {
  std::string result;
  StringSink sink{result};
  if (!Encode(text, sink, true)) return false;
  out = std::move(result);
  return true;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  // No byte gives more than one UTF-16 unit (four bytes give two): the
  // result is written into room for as many units as there are bytes.
  std::u16string out(bytes.size(), u'\0');
  out.resize(Utf8ToUtf16(bytes, out.data()));
  return out;
}

size_t Utf8ToUtf16(std::string_view bytes, char16_t* out) {
  char16_t* const first = out;
  char16_t* to = first;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    if (b0 < 0x80) {
      *to++ = b0;
      ++i;
      continue;
    }
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (b & 0x3F);
      }
    }
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      // Only the first byte is carried as it is; the bytes after it are read
      // afresh, so a valid sequence behind a stray lead byte still decodes.
      *to++ = EscapeByte(b0);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(c);
    }
    i += len;
  }
  return static_cast<size_t>(to - first);
}

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
    } else if ((IsHigh(text[i]) || IsLow(text[i])) && !IsEscapedByte(text[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
