// A quick "can this text match at all?" test in front of the regular
// expression library, for the searches that only want a yes or no (a note
// in the tree search or in a virtual folder's grep stage). From a pattern
// made of top-level alternatives it takes, for each alternative, the literal
// bytes it must begin with; a text holding none of them cannot match, and
// the library is not asked. When any alternative has no such literal, or
// the pattern is not simple enough to split safely, the filter stays off
// and every text goes to the library.
#pragma once

// The library's encoding type, declared here so that this header does not
// bring in the library's own (whose struct re_registers clashes with the
// C library's regex.h).
struct OnigEncodingTypeST;
using OnigEncodingPtr = OnigEncodingTypeST*;

#include <string>
#include <string_view>
#include <vector>

class LiteralPrefilter {
 public:
  // `pattern` in the bytes of `encoding`; `asciiIgnoreCase` as compiled.
  void Build(std::string_view pattern, OnigEncodingPtr encoding, bool asciiIgnoreCase);
  bool IsActive() const { return active_; }
  // False only when no alternative's literal occurs in `text` (so no match
  // is possible); true when the filter is off.
  bool MayMatch(std::string_view text) const;
  const std::vector<std::string>& Literals() const { return literals_; }

 private:
  std::vector<std::string> literals_;
  std::vector<std::size_t> rare_;  // per literal: the index of its rarest byte
  bool ignoreCase_ = false;
  bool active_ = false;
};
