// The registry stand-in: typed values (string, 32-bit number, binary) under
// keys of HKEY_CURRENT_USER, all kept in one file in the regedit text format.
// The file is $NERLO_REGISTRY, else $XDG_CONFIG_HOME/marnwick/Nerlo.reg (else
// ~/.config/marnwick/Nerlo.reg). It is read when a key is opened and written
// whole (temporary file, flush, rename, mode 0600) when a changed key is
// closed or flushed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Win32.h"

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

struct RegValue {
  DWORD type = REG_NONE;
  // REG_SZ: the UTF-16LE bytes with the terminator; REG_DWORD: 4 bytes
  // little-endian; REG_BINARY: the bytes.
  std::vector<std::uint8_t> data;
};

// The path of the registry file in force (host form).
std::string RegistryFilePath();

// Called (on the flushing thread) after a write replaced a file that was not
// understood whole (UTF-16 without the expected form, damaged lines, bytes
// its encoding does not allow); its old bytes were first kept in
// `backupPath` beside it ("Nerlo.reg.bak"). Replaces any earlier notifier;
// empty for none.
void SetRegistryBackupNotifier(std::function<void(const std::string& backupPath)> notifier);

// One open key, "Software\marnwick\Nerlo" for the program. Opening reads the
// file (a missing file is an empty registry; unreadable lines are skipped);
// values set are written back by Flush or on destruction when changed.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // RegCreateKeyExW: opens (creating in memory) the key under HKEY_CURRENT_USER.
  [[nodiscard]] bool Create(std::u16string_view subKey);
  // RegQueryValueExW: false with ERROR_FILE_NOT_FOUND when the value is absent.
  [[nodiscard]] bool Query(std::u16string_view name, RegValue* value) const;
  // RegSetValueExW (in memory until Flush).
  [[nodiscard]] bool Set(std::u16string_view name, const RegValue& value);
  [[nodiscard]] bool Delete(std::u16string_view name);

  // Typed helpers; the query forms are false when the value is absent or of
  // another type or size.
  [[nodiscard]] bool QueryString(std::u16string_view name, std::u16string* out) const;
  [[nodiscard]] bool QueryDword(std::u16string_view name, DWORD* out) const;
  [[nodiscard]] bool QueryBinary(std::u16string_view name, std::vector<std::uint8_t>* out) const;
  [[nodiscard]] bool SetString(std::u16string_view name, std::u16string_view text);
  [[nodiscard]] bool SetDword(std::u16string_view name, DWORD value);
  [[nodiscard]] bool SetBinary(std::u16string_view name, const std::vector<std::uint8_t>& bytes);

  // Writes the whole file when something changed; false (last error set) when
  // it could not be written. The values stay in memory either way.
  [[nodiscard]] bool Flush();
  // RegCloseKey: Flush, then forget the key.
  bool Close();
  [[nodiscard]] bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
  bool dirty_ = false;
  std::u16string subKey_;
  // Every key of the file, so that writing keeps the other keys' values.
  std::map<std::u16string, std::map<std::u16string, RegValue>> keys_;
};
