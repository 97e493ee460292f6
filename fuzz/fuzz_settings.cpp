// "WinSize2" and the string lists ("BookMark", "SearchHistory") read from
// arbitrary registry values. What reads must write back and read again to
// the same values.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/Registry.h"
#include "settings/HistoryList.h"
#include "settings/Property.h"

namespace {

// Host path of the registry file: set once at start-up, then deleted before each non-empty input.
std::string gHost;

// Stores the bytes under the given type without checking that the two fit, so the readers can meet
// a value of the wrong type or an odd length.
void Put(std::u16string_view name, DWORD type, const std::uint8_t* data, std::size_t size) {
  RegistryKey key;
  fuzz::Check(key.Create(kPropertyKey), "Create");
  RegValue value;
  value.type = type;
  value.data.assign(data, data + size);
  fuzz::Check(key.Set(name, value), "Set");
  fuzz::Check(key.Flush(), "Flush");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHost = fuzz::ScratchPath("Nerlo.reg");
  // The last argument replaces an inherited value, so the variable names the scratch file whatever
  // the caller's environment holds.
  setenv("NERLO_REGISTRY", gHost.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Drops the file left by the input before. The result is ignored because there may be no file
  // yet.
  std::remove(gHost.c_str());
  // Byte 0 picks the value types; "WinSize2" runs up to the first NUL byte
  // (one byte a character, as the seeds are written), the list is the rest.
  const std::uint8_t flags = data[0];
  ++data;
  --size;
  // With only the flags byte given, size is 0 here: memchr finds nothing and both values end up
  // empty.
  const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t placementSize = split ? static_cast<std::size_t>(split - data) : size;
  std::vector<std::uint8_t> placement;
  // Raw bytes may be odd in number and carry no terminator, but hold no zero byte, since the split
  // stops at the first one.
  if (flags & 2) {
    placement.assign(data, data + placementSize);  // raw bytes, any code units
  } else {
    // Widens each byte to a little-endian UTF-16 unit: 31 2C becomes 31 00 2C 00, then 00 00 ends
    // the string.
    for (std::size_t i = 0; i < placementSize; ++i) {
      placement.push_back(data[i]);
      placement.push_back(0);
    }
    placement.push_back(0);
    placement.push_back(0);
  }
  Put(u"WinSize2", flags & 1 ? REG_BINARY : REG_SZ, placement.data(), placement.size());
  // Without a NUL the list starts at the end of the input and is empty. The bytes 00 31 00 41 give
  // flags 0, placement 31 and list 41.
  const std::uint8_t* list = split ? split + 1 : data + size;
  const std::size_t listSize = static_cast<std::size_t>(data + size - list);
  Put(u"BookMark", flags & 4 ? REG_SZ : REG_BINARY, list, listSize);

  WindowRect rect;
  int splitPos = 0;
  if (ReadWindowPlacement(&rect, &splitPos)) {
    fuzz::Check(rect.left >= 0 && rect.top >= 0, "negative left or top edge");
    fuzz::Check(WriteWindowPlacement(rect, splitPos), "WriteWindowPlacement");
    WindowRect again;
    int splitAgain = 0;
    fuzz::Check(ReadWindowPlacement(&again, &splitAgain), "written placement does not read");
    fuzz::Check(again.left == rect.left && again.top == rect.top && again.right == rect.right &&
                    again.bottom == rect.bottom && splitAgain == splitPos,
                "placement changed on the way through a save");
  } else {
    // Rejecting a placement is a normal outcome, but only with this error code.
    fuzz::Check(GetLastError() == ERROR_INVALID_DATA, "placement failed with another error");
  }

  std::vector<std::u16string> strings;
  if (LoadStringList(u"BookMark", &strings)) {
    for (const std::u16string& s : strings) fuzz::Check(!s.empty(), "empty entry in a list");
    fuzz::Check(SaveStringList(u"SearchHistory", strings), "SaveStringList");
    std::vector<std::u16string> again;
    fuzz::Check(LoadStringList(u"SearchHistory", &again), "written list does not read");
    fuzz::Check(again == strings, "list changed on the way through a save");
    HistoryList combo;
    LoadHistory(&combo, u"SearchHistory");
    fuzz::Check(combo.entries == strings, "history differs from the list");
    // back() needs at least one entry. The text passed is already in the history, so this saves a
    // duplicate.
    if (!strings.empty()) {
      fuzz::Check(SaveHistory(combo, u"SearchHistory", strings.back(), kSearchHistoryLimit),
                  "SaveHistory");
    }
  }
  return 0;
}
