// The registry file's parts for the three files that handle it: the reader
// (RegistryReader.cpp: the regedit text to keys), the writer
// (RegistryWriter.cpp: keys to text, the file and its backup written safely)
// and the key store (Registry.cpp: RegistryKey over them). Not for use
// outside src/platform.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace platform::reg {

inline constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
inline constexpr char16_t kHive[] = u"HKEY_CURRENT_USER\\";

using ValueMap = std::map<std::u16string, RegValue>;
using KeyMap = std::map<std::u16string, ValueMap>;

// Key and value names are case-insensitive, as in the registry.
inline bool SameName(std::u16string_view a, std::u16string_view b) {
  const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

template <typename Map>
typename Map::iterator FindName(Map& map, std::u16string_view name) {
  auto exact = map.find(std::u16string(name));
  if (exact != map.end()) return exact;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (SameName(it->first, name)) return it;
  }
  return map.end();
}

// A key path without leading or trailing backslashes.
inline std::u16string NormalKey(std::u16string_view subKey) {
  while (!subKey.empty() && subKey.front() == u'\\') subKey.remove_prefix(1);
  while (!subKey.empty() && subKey.back() == u'\\') subKey.remove_suffix(1);
  return std::u16string(subKey);
}

// ---------------------------------------------------------------- reader

// Every line that parses is taken; the rest (a damaged or hand-edited file)
// is skipped. Sections outside HKEY_CURRENT_USER and deletions are ignored.
// `whole` becomes false when anything was skipped, or the file holds bytes
// its encoding does not allow: writing the keys back would then lose part of
// the file.
KeyMap ParseRegistry(const std::string& raw, bool* whole);

// A missing file is an empty registry; one that exists but cannot be read is
// an error (writing over it would lose its values). `content`: the file's
// bytes as read.
[[nodiscard]] bool ReadRegistryFile(const std::string& path, KeyMap* keys, bool* whole = nullptr,
                                    std::string* content = nullptr);

// ---------------------------------------------------------------- writer

// The whole file in the regedit text form, keys and values in map order.
std::string FormatRegistry(const KeyMap& keys);

// Written beside the old file and renamed over it, so a crash leaves either
// the old or the new file whole. Mode 0600: the file holds the password
// fingerprint.
[[nodiscard]] bool WriteRegistryFile(const std::string& path, const std::string& text);

// The old file's bytes, kept under a name beside it that is not taken yet
// ("Nerlo.reg.bak", then "Nerlo.reg.bak.2", ...), flushed, mode 0600. The
// path through `backupPath`.
[[nodiscard]] bool WriteBackup(const std::string& path, const std::string& content,
                               std::string* backupPath);

}  // namespace platform::reg
