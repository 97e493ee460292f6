// The stage dialogs (find, number, timestamp, sort filter) are windows, so
// the core reaches them through hooks that the program installs. Each hook
// shows its dialog with the given values and returns true when the user
// confirmed, with the new values written back. Without a hook a stage's
// EditSettings returns false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct VFPatternSettings {
  std::u16string pattern;
  bool caseSensitive = false;
  bool includeEncrypted = false;
  bool fileNameOnly = false;
  bool invert = false;
};

struct VFStageDialogs {
  std::function<bool(void* parent, VFPatternSettings& settings)> editPattern;
  std::function<bool(void* parent, std::uint32_t& limit)> editCount;
  std::function<bool(void* parent, std::uint32_t& days, bool& newer)> editAge;
  std::function<bool(void* parent, int& kind)> editSort;
};

// Installs the hooks (an empty struct removes them); returns the old ones.
VFStageDialogs SetVFStageDialogs(VFStageDialogs dialogs);
const VFStageDialogs& GetVFStageDialogs();
