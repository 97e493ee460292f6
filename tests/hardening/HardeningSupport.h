// Helpers of the fault and crash tests: the files of a tree as a map, the
// text of a note file whatever its kind, and a sweep that makes every step
// of an operation fail in turn.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "crypt/CryptManager.h"
#include "platform/Win32.h"

namespace hardening {

// Every regular file below `hostRoot`, by its path relative to it ("/").
inline std::map<std::string, std::string> ReadTree(const std::string& hostRoot) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(hostRoot)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(hostRoot)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[std::filesystem::relative(entry.path(), hostRoot).generic_string()] = bytes.str();
  }
  return files;
}

inline bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

inline bool IsEncryptedName(const std::string& name) {
  return EndsWith(name, ".chi") || EndsWith(name, ".chs");
}

// The text a note file holds: its bytes for a plain note, the decrypted
// plaintext for a container that opens with `password`; nullopt for a
// container that does not open (damaged or cut short).
inline std::optional<std::string> NoteText(const std::string& hostPath, const std::string& bytes,
                                           const std::string& password) {
  // A ".tmp" copy holds the bytes of the note it was copied from.
  std::string name = hostPath;
  if (EndsWith(name, ".tmp")) name.resize(name.size() - 4);
  if (!IsEncryptedName(name)) return bytes;
  CryptManager crypt;
  if (!crypt.Init(password.data(), password.size())) return std::nullopt;
  SecureBytes plain;
  if (!crypt.LoadAndDecrypt(FromHostPath(hostPath), &plain)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(plain.data()), plain.size());
}

// One kind of failing call and the error it reports.
struct FaultKind {
  FaultOp op;
  DWORD error;
  const char* name;
};

inline constexpr FaultKind kFaultKinds[] = {
    {FaultOp::Create, ERROR_ACCESS_DENIED, "create"},
    {FaultOp::Write, ERROR_DISK_FULL, "write"},
    {FaultOp::Rename, ERROR_SHARING_VIOLATION, "rename"},
    {FaultOp::Delete, ERROR_SHARING_VIOLATION, "delete"},
    {FaultOp::Copy, ERROR_DISK_FULL, "copy"},
    {FaultOp::CreateDirectory, ERROR_ACCESS_DENIED, "create folder"},
    {FaultOp::RemoveDirectory, ERROR_ACCESS_DENIED, "remove folder"},
};

// What one run under an armed fault gave.
struct FaultRun {
  const FaultKind* kind = nullptr;
  int nth = 0;
  bool ok = false;     // the operation's result
  bool fired = false;  // the armed call was reached and failed
  DWORD error = 0;     // the last error after the operation
  std::string Label() const {
    return std::string(kind->name) + " #" + std::to_string(nth) + (ok ? " (ok)" : " (failed)");
  }
};

// For each kind of call and N = 1, 2, ...: `setup` lays the files out anew,
// the Nth call of that kind fails, `operation` runs and `check` judges what
// it left. Stops a kind when its Nth call is no longer reached. Returns how
// many runs had a fault fire.
inline int SweepFaults(const std::function<void()>& setup, const std::function<bool()>& operation,
                       const std::function<void(const FaultRun&)>& check) {
  int fired = 0;
  for (const FaultKind& kind : kFaultKinds) {
    for (int nth = 1;; ++nth) {
      setup();
      if (::testing::Test::HasFatalFailure()) return fired;
      ArmFault(kind.op, nth, kind.error);
      SetLastError(ERROR_SUCCESS);
      FaultRun run;
      run.kind = &kind;
      run.nth = nth;
      run.ok = operation();
      run.error = GetLastError();
      run.fired = FaultFired(kind.op);
      DisarmFaults();
      {
        SCOPED_TRACE(run.Label());
        check(run);
      }
      if (!run.fired) break;
      ++fired;
      if (nth > 500) {
        ADD_FAILURE() << kind.name << ": the operation never stops making calls";
        break;
      }
    }
  }
  ::testing::Test::RecordProperty("faults_fired", fired);
  return fired;
}

}  // namespace hardening
