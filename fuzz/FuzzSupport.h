// Helpers shared by the fuzz targets: a scratch file per process (on a RAM
// disk when there is one), and the two ways the targets turn fuzz bytes
// into text.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Win32.h"

namespace fuzz {

// A host path unique to this process, in /dev/shm when it exists.
inline std::string ScratchPath(const char* name) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  if (const char* dir = std::getenv("NERLO_FUZZ_SCRATCH"); dir && *dir) base = dir;
  return std::string(base) + "/nerlo-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void WriteFileOrDie(const std::string& hostPath, const std::uint8_t* data,
                           std::size_t size) {
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

// Pairs of bytes as little-endian UTF-16 code units (lone surrogates and
// NULs included: text inside the program may hold them).
inline std::u16string Utf16FromBytes(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  return text;
}

// Bytes as Latin-1 characters: keeps ASCII inputs (the seeds) readable.
inline std::u16string Latin1FromBytes(const std::uint8_t* data, std::size_t size) {
  return std::u16string(data, data + size);
}

// Aborts (a finding) when `condition` does not hold.
inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace fuzz
