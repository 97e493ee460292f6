#include "search/LiteralPrefilter.h"

#include <oniguruma.h>

#include <cstring>

namespace {

bool IsSpecial(unsigned char c) { return std::strchr(".^$|()[]{}*+?\\", c) != nullptr && c != 0; }

bool IsQuantifier(unsigned char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Length of the character at `i`, kept inside the pattern.
std::size_t CharLength(std::string_view p, std::size_t i, OnigEncoding encoding) {
  int length = ONIGENC_MBC_ENC_LEN(encoding, reinterpret_cast<const OnigUChar*>(p.data() + i));
  if (length < 1) length = 1;
  return std::min<std::size_t>(static_cast<std::size_t>(length), p.size() - i);
}

// The literal an alternative must begin with: its characters up to the
// first one with a meaning of its own, less the last one when a quantifier
// follows it (it may then be absent or repeated).
std::string LeadingLiteral(std::string_view branch, OnigEncoding encoding) {
  std::size_t i = 0;
  while (i < branch.size() && branch[i] == '^') ++i;
  std::string literal;
  std::size_t lastStart = 0;
  while (i < branch.size()) {
    const auto c = static_cast<unsigned char>(branch[i]);
    const std::size_t length = CharLength(branch, i, encoding);
    if (length == 1 && IsSpecial(c)) {
      if (IsQuantifier(c) && !literal.empty()) literal.resize(lastStart);
      break;
    }
    lastStart = literal.size();
    literal.append(branch.substr(i, length));
    i += length;
  }
  return literal;
}

// How common a byte is in ordinary text, lower is rarer: the finder below
// scans for the literal's rarest byte with memchr, which runs far ahead of
// a general substring search, and checks the literal only where it stops.
int Commonness(unsigned char c) {
  static const char kByFrequency[] = " etaoinsrhldcumfpgwybvkxjqz";
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
  const char* at = std::strchr(kByFrequency, c);
  if (at && c != 0) return 100 - static_cast<int>(at - kByFrequency);
  if (c == '\r' || c == '\n') return 90;
  return 0;  // digits, punctuation and bytes above ASCII
}

bool FindExact(std::string_view text, std::string_view needle, std::size_t rare) {
  if (needle.size() > text.size()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char key = needle[rare];
  // The rare byte can sit only where the whole needle still fits.
  const char* p = begin + rare;
  const char* last = end - (needle.size() - rare);
  while (p <= last) {
    p = static_cast<const char*>(std::memchr(p, key, static_cast<std::size_t>(last - p) + 1));
    if (!p) return false;
    if (std::memcmp(p - rare, needle.data(), needle.size()) == 0) return true;
    ++p;
  }
  return false;
}

// Whether `text` at `at` holds `needle` (folded) when its letters are
// folded too.
bool EqualsFolded(const char* at, std::string_view needle) {
  for (std::size_t k = 0; k < needle.size(); ++k) {
    if (FoldAscii(static_cast<unsigned char>(at[k])) != static_cast<unsigned char>(needle[k])) {
      return false;
    }
  }
  return true;
}

// As FindExact, without regard to the case of ASCII letters: the rare byte
// is looked for in both its cases, each with memchr, taking whichever comes
// first; `needle` is folded already.
bool FindFolded(std::string_view text, std::string_view needle, std::size_t rare) {
  if (needle.size() > text.size()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto lower = static_cast<unsigned char>(needle[rare]);
  const bool letter = lower >= 'a' && lower <= 'z';
  const char keys[2] = {static_cast<char>(lower),
                        static_cast<char>(letter ? lower - 32 : lower)};
  const char* p = begin + rare;
  const char* last = end - (needle.size() - rare);
  if (p > last) return false;
  const auto next = [last](const char* from, char key) {
    return from > last ? nullptr
                       : static_cast<const char*>(
                             std::memchr(from, key, static_cast<std::size_t>(last - from) + 1));
  };
  const char* found[2] = {next(p, keys[0]), letter ? next(p, keys[1]) : nullptr};
  for (;;) {
    int pick = -1;
    if (found[0]) pick = 0;
    if (found[1] && (pick < 0 || found[1] < found[0])) pick = 1;
    if (pick < 0) return false;
    const char* at = found[pick];
    if (EqualsFolded(at - rare, needle)) return true;
    found[pick] = next(at + 1, keys[pick]);
  }
}

}  // namespace

void LiteralPrefilter::Build(std::string_view pattern, OnigEncoding encoding,
                             bool asciiIgnoreCase) {
  literals_.clear();
  rare_.clear();
  active_ = false;
  ignoreCase_ = asciiIgnoreCase;

  // Split at the unescaped "|" characters, walking whole characters so that
  // a trail byte of a double-byte character is never taken for one. Groups
  // and classes could hide a "|" of their own: with either present, only a
  // pattern without any "|" is used (as one alternative).
  std::vector<std::string_view> branches;
  bool grouped = false;
  bool bar = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t length = CharLength(pattern, i, encoding);
    if (length == 1) {
      const char c = pattern[i];
      if (c == '\\') {
        i += 1;
        if (i < pattern.size()) i += CharLength(pattern, i, encoding);
        continue;
      }
      if (c == '(' || c == '[') grouped = true;
      if (c == '|') {
        bar = true;
        branches.push_back(pattern.substr(start, i - start));
        start = i + 1;
      }
    }
    i += length;
  }
  branches.push_back(pattern.substr(start));
  if (grouped && bar) return;

  for (std::string_view branch : branches) {
    std::string literal = LeadingLiteral(branch, encoding);
    if (literal.empty()) {
      literals_.clear();
      rare_.clear();
      return;
    }
    if (ignoreCase_) {
      for (char& c : literal) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    }
    std::size_t rare = 0;
    for (std::size_t i = 1; i < literal.size(); ++i) {
      if (Commonness(static_cast<unsigned char>(literal[i])) <
          Commonness(static_cast<unsigned char>(literal[rare]))) {
        rare = i;
      }
    }
    rare_.push_back(rare);
    literals_.push_back(std::move(literal));
  }
  active_ = true;
}

bool LiteralPrefilter::MayMatch(std::string_view text) const {
  if (!active_) return true;
  for (const std::string& literal : literals_) {
    const std::size_t rare = rare_[static_cast<std::size_t>(&literal - literals_.data())];
    if (ignoreCase_ ? FindFolded(text, literal, rare) : FindExact(text, literal, rare)) {
      return true;
    }
  }
  return false;
}
