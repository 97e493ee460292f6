// The "BF01" reader on arbitrary files, and a store-then-load round trip of
// arbitrary plaintext: whatever is stored must come back byte for byte, in a
// file of the documented size.
#include <cstring>

#include "FuzzSupport.h"
#include "crypt/CryptManager.h"

namespace {

std::string gHost;
std::u16string gPath;
constexpr char kPassword[] = "fuzz password";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHost = fuzz::ScratchPath("container.chi");
  gPath = FromHostPath(gHost);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteFileOrDie(gHost, data, size);
  {
    CryptManager manager;
    fuzz::Check(manager.Init(kPassword, sizeof kPassword - 1), "Init");
    SecureBytes plain;
    if (manager.LoadAndDecrypt(gPath, &plain)) {
      fuzz::Check(size >= 32 && plain.size() <= size - 32, "plaintext larger than the file");
      fuzz::Check(plain.data()[plain.size()] == 0, "plaintext not NUL-terminated");
    } else {
      const DWORD error = GetLastError();
      // A container too short for the record it announces is damaged.
      fuzz::Check(error == ERROR_INVALID_DATA || error == ERROR_INVALID_PASSWORD ||
                      error == ERROR_FILE_CORRUPT || error == ERROR_NOT_ENOUGH_MEMORY,
                  "unexpected error from LoadAndDecrypt");
    }
  }

  if (size > 1 << 16) return 0;
  CryptManager manager;
  fuzz::Check(manager.Init(kPassword, sizeof kPassword - 1), "Init");
  fuzz::Check(manager.EncryptAndStore(data, size, gPath), "EncryptAndStore");
  FILE* f = std::fopen(gHost.c_str(), "rb");
  fuzz::Check(f != nullptr, "stored file missing");
  std::fseek(f, 0, SEEK_END);
  const long stored = std::ftell(f);
  std::fclose(f);
  fuzz::Check(stored == static_cast<long>(40 + size / 8 * 8), "container size");
  SecureBytes plain;
  fuzz::Check(manager.LoadAndDecrypt(gPath, &plain), "stored container does not load");
  fuzz::Check(plain.size() == size && (size == 0 || std::memcmp(plain.data(), data, size) == 0),
              "round trip changed the text");
  return 0;
}
