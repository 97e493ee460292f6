// The one place that talks to libgcrypt: initialisation, MD5, random bytes
// and the Blowfish block cipher, in ECB form (each 8-byte block on its own,
// for the known-answer test) and in CBC form (the library chains the blocks
// itself and decrypts several at once). Library errors become Win32 codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/NonCopyable.h"

// Initialises the library once per process (thread-safe). False with
// ERROR_INVALID_FUNCTION when the installed library is too old to run.
[[nodiscard]] bool GcryptReady();

constexpr std::size_t kMd5Size = 16;
// MD5 of n bytes into `digest` (16 bytes).
[[nodiscard]] bool Md5(const void* data, std::size_t n, std::uint8_t* digest);
// Unpredictable bytes from the library's generator.
[[nodiscard]] bool RandomBytes(void* out, std::size_t n);

class BlowfishEcb : NonCopyable {
 public:
  ~BlowfishEcb();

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

// Blowfish in CBC mode: the chaining register starts from the vector given
// to SetKey and carries on from call to call, so a buffer may be passed in
// pieces. No padding: every call takes whole blocks.
class BlowfishCbc : NonCopyable {
 public:
  static constexpr std::size_t kBlock = 8;

  ~BlowfishCbc();

  // Opens the cipher, runs the key set-up and loads the 8-byte vector; false
  // (last error set) when a step fails.
  [[nodiscard]] bool SetKey(const std::uint8_t* key, std::size_t length, const std::uint8_t* iv);
  // Restarts the chaining from another 8-byte vector (for a piece of a
  // buffer decrypted on its own: the ciphertext block before it).
  [[nodiscard]] bool SetIv(const std::uint8_t* iv);
  // In place over n bytes, n a multiple of 8.
  [[nodiscard]] bool Encrypt(std::uint8_t* data, std::size_t n);
  [[nodiscard]] bool Decrypt(std::uint8_t* data, std::size_t n);

 private:
  void Close();
  void* handle_ = nullptr;  // gcry_cipher_hd_t
};

// MD5 fed in pieces, for a digest taken while the data is still arriving.
class Md5Stream : NonCopyable {
 public:
  ~Md5Stream();

  [[nodiscard]] bool Begin();
  void Write(const void* data, std::size_t n);
  // The digest of everything written (16 bytes); the stream is closed.
  [[nodiscard]] bool Finish(std::uint8_t* digest);

 private:
  void* handle_ = nullptr;  // gcry_md_hd_t
};
