// The key store of the registry stand-in: RegistryKey keeps the values of
// the whole file in memory while a key is open, reading it through
// RegistryReader.cpp and writing it through RegistryWriter.cpp.
#include "platform/Registry.h"

#include <cstdlib>
#include <functional>
#include <mutex>

#include "platform/ProgramFiles.h"
#include "platform/RegistryFile.h"

using platform::reg::FindName;
using platform::reg::FormatRegistry;
using platform::reg::KeyMap;
using platform::reg::NormalKey;
using platform::reg::ReadRegistryFile;
using platform::reg::SameName;
using platform::reg::ValueMap;
using platform::reg::WriteBackup;
using platform::reg::WriteRegistryFile;

namespace {

// Keeps typed values under one open key and saves them to a text file. Create loads the whole file
// into keys_ and picks the section subKey_; the typed getters and setters go through Query and
// Set, which work on memory alone. Set and Delete mark the key dirty, and Flush, also reached from
// Close and the destructor, merges that one section into the file's present content. The mutex
// guards only the backup notifier, not the keys.
std::mutex gNotifierMutex;
std::function<void(const std::string&)> gBackupNotifier;

// Low byte first, then a two-byte terminator that counts as data: "Hi" becomes 48 00 69 00 00 00.
std::vector<std::uint8_t> StringBytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

std::string RegistryFilePath() {
  if (const char* file = std::getenv("NERLO_REGISTRY"); file && *file) return file;
  return UserConfigFolder() + "/Nerlo.reg";
}

RegistryKey::~RegistryKey() {
  // A destructor cannot report a failed write; a caller that must know calls Flush or Close first.
  if (open_) (void)Flush();
}

bool RegistryKey::Create(std::u16string_view subKey) {
  // Changes to the key open so far are flushed before its values are replaced. If a later step
  // fails, the object stays closed.
  if (open_) Close();
  const std::u16string key = NormalKey(subKey);
  if (key.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  KeyMap keys;
  if (!ReadRegistryFile(RegistryFilePath(), &keys)) return false;
  keys_ = std::move(keys);
  auto it = FindName(keys_, key);
  // A new key exists only in memory, and dirty_ stays false below: opening and closing it without
  // a Set writes nothing.
  if (it == keys_.end()) it = keys_.emplace(key, ValueMap{}).first;
  // The spelling held in the map is kept, so that the direct lookups by subKey_ in the other
  // methods find this entry.
  subKey_ = it->first;
  open_ = true;
  dirty_ = false;
  return true;
}

bool RegistryKey::Query(std::u16string_view name, RegValue* value) const {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Create put subKey_ into keys_, so at() finds it while the key is open, and unlike [] it cannot
  // insert.
  auto& values = const_cast<ValueMap&>(keys_.at(subKey_));
  auto it = FindName(values, name);
  if (it == values.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // With a null pointer the call only tests whether the value exists.
  if (value) *value = it->second;
  return true;
}

bool RegistryKey::Set(std::u16string_view name, const RegValue& value) {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // A line break in a name would split its line in the file.
  if (name.find_first_of(u"\r\n") != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ValueMap& values = keys_[subKey_];
  auto it = FindName(values, name);
  if (it != values.end()) {
    // The entry keeps the name it was first stored under; only type and data change.
    it->second = value;
  } else {
    values[std::u16string(name)] = value;
  }
  dirty_ = true;
  return true;
}

bool RegistryKey::Delete(std::u16string_view name) {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ValueMap& values = keys_[subKey_];
  auto it = FindName(values, name);
  if (it == values.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  values.erase(it);
  dirty_ = true;
  return true;
}

bool RegistryKey::QueryString(std::u16string_view name, std::u16string* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  // An odd number of bytes cannot be whole UTF-16 units, so it is refused rather than cut.
  if (value.type != REG_SZ || value.data.size() % 2 != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    text.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
  }
  // The text ends at its terminator; data stored without one is taken whole.
  if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  if (out) *out = std::move(text);
  return true;
}

bool RegistryKey::QueryDword(std::u16string_view name, DWORD* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  // The size is checked before the four bytes are indexed below.
  if (value.type != REG_DWORD || value.data.size() != 4) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (out) {
    *out = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
           (static_cast<DWORD>(value.data[3]) << 24);
  }
  return true;
}

bool RegistryKey::QueryBinary(std::u16string_view name, std::vector<std::uint8_t>* out) const {
  RegValue value;
  if (!Query(name, &value)) return false;
  if (value.type != REG_BINARY) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Query filled a local copy, so moving from it leaves the stored value intact.
  if (out) *out = std::move(value.data);
  return true;
}

bool RegistryKey::SetString(std::u16string_view name, std::u16string_view text) {
  return Set(name, RegValue{REG_SZ, StringBytes(text)});
}

bool RegistryKey::SetDword(std::u16string_view name, DWORD value) {
  // Lowest byte first, the order QueryDword reads back: 0x12345678 is stored as 78 56 34 12.
  return Set(
      name,
      RegValue{REG_DWORD,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}});
}

bool RegistryKey::SetBinary(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
  return Set(name, RegValue{REG_BINARY, bytes});
}

// The file is read again before writing and only this key's section is
// replaced, so keys written by other RegistryKey objects since this one was
// opened are kept.
bool RegistryKey::Flush() {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Without changes the file is neither read nor written.
  if (!dirty_) return true;
  const std::string path = RegistryFilePath();
  KeyMap current;
  bool whole = true;
  std::string content;
  if (!ReadRegistryFile(path, &current, &whole, &content)) return false;
  std::string backupPath;
  // A file not understood whole (another encoding, damaged lines, bytes its
  // encoding does not allow) would lose what was not understood: its bytes
  // are kept beside it first, and nothing is replaced if that fails.
  if (!whole && !WriteBackup(path, content, &backupPath)) return false;
  // This key's values are set aside here and put back after the merge, so memory wins over the
  // file for this section.
  ValueMap mine = keys_[subKey_];
  // Other sections come from the file, replacing the copies loaded by Create, which may be out of
  // date.
  for (auto& [key, values] : current) {
    if (!SameName(key, subKey_)) keys_[key] = values;
  }
  for (auto it = keys_.begin(); it != keys_.end();) {
    // A section that has left the file since Create is dropped, not written back. With A open, B
    // in memory and A and C in the file, the result holds A and C.
    const bool keep = SameName(it->first, subKey_) || FindName(current, it->first) != current.end();
    it = keep ? std::next(it) : keys_.erase(it);
  }
  keys_[subKey_] = std::move(mine);
  // On failure dirty_ stays true, so a later Flush tries again.
  if (!WriteRegistryFile(path, FormatRegistry(keys_))) return false;
  dirty_ = false;
  if (!backupPath.empty()) {
    std::function<void(const std::string&)> notify;
    {
      // The notifier is copied under the lock and called after it is released, so it may itself
      // call SetRegistryBackupNotifier without a deadlock.
      std::lock_guard<std::mutex> lock(gNotifierMutex);
      notify = gBackupNotifier;
    }
    if (notify) notify(backupPath);
  }
  return true;
}

void SetRegistryBackupNotifier(std::function<void(const std::string& backupPath)> notifier) {
  std::lock_guard<std::mutex> lock(gNotifierMutex);
  // Replaces the notifier set before; an empty function turns the notice off.
  gBackupNotifier = std::move(notifier);
}

bool RegistryKey::Close() {
  if (!open_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const bool ok = Flush();
  // The key closes even when Flush failed: the unsaved values are discarded and false is the only
  // sign of it. A caller that wants to retry calls Flush before Close.
  open_ = false;
  dirty_ = false;
  keys_.clear();
  subKey_.clear();
  return ok;
}
