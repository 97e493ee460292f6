// The one place that talks to libgcrypt: initialisation, MD5, random bytes
// and the Blowfish block cipher in ECB form (each 8-byte block on its own;
// any chaining is done by the callers). Library errors become Win32 codes.
#pragma once

#include <cstddef>
#include <cstdint>

// Initialises the library once per process (thread-safe). False with
// ERROR_INVALID_FUNCTION when the installed library is too old to run.
[[nodiscard]] bool GcryptReady();

constexpr std::size_t kMd5Size = 16;
// MD5 of n bytes into `digest` (16 bytes).
[[nodiscard]] bool Md5(const void* data, std::size_t n, std::uint8_t* digest);
// Unpredictable bytes from the library's generator.
[[nodiscard]] bool RandomBytes(void* out, std::size_t n);

class BlowfishEcb {
 public:
  BlowfishEcb() = default;
  ~BlowfishEcb();
  BlowfishEcb(const BlowfishEcb&) = delete;
  BlowfishEcb& operator=(const BlowfishEcb&) = delete;

  // Opens the cipher and runs the key set-up; false (last error set) when
  // either fails.
  [[nodiscard]] bool SetKey(const std::uint8_t* key, std::size_t length);
  // In place over n bytes, n a multiple of 8; every block on its own.
  [[nodiscard]] bool Encrypt(std::uint8_t* data, std::size_t n);
  [[nodiscard]] bool Decrypt(std::uint8_t* data, std::size_t n);
  // From `in` to `out` (not overlapping), n a multiple of 8.
  [[nodiscard]] bool Decrypt(std::uint8_t* out, const std::uint8_t* in, std::size_t n);

 private:
  void Close();
  void* handle_ = nullptr;  // gcry_cipher_hd_t, kept opaque so gcrypt.h stays here
};
