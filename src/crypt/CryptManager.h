// The "BF01" container of encrypted notes: magic, plaintext length N, and the
// Blowfish-CBC encryption of (8 random bytes, MD5 of the plaintext, the
// plaintext, zeros up to a block). The key is the MD5 digest of the password;
// the chaining register starts from "KETRAMUN" for every buffer. The
// library's CBC mode chains the blocks (its bulk path decrypts several
// blocks at once); the key derivation, the zero fill of the last block and
// the container are done here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "foundation/SecureBuffer.h"

class BlowfishCbc;

class CryptManager : NonCopyable {
 public:
  static constexpr std::size_t kBlockSize = 8;
  static constexpr std::size_t kKeySize = 16;
  static constexpr std::size_t kHeaderSize = 8;   // "BF01" and N
  static constexpr std::size_t kRecordHead = 24;  // random bytes and digest

  CryptManager();
  ~CryptManager();

  // Seeds rand() from the clock (low 32 bits of the UTC FILETIME) and sets
  // the key to MD5 of the password bytes (no terminator). True unless the
  // cryptography library cannot be used.
  bool Init(const void* password, std::size_t length);
  bool Init(const SecureBytes& password) { return Init(password.data(), password.size()); }
  // The key alone, without reseeding rand(): for readers on other threads
  // (the C library's generator belongs to the thread that writes notes).
  bool SetKey(const SecureBytes& password);

  // CBC-encrypts n bytes in place. The last 1..8 bytes are completed with
  // zeros to a whole block and the whole block is written, so the buffer must
  // have room up to the next multiple of 8. False when n is 0 or the cipher
  // cannot be set up.
  [[nodiscard]] bool Encrypt(std::uint8_t* buffer, std::size_t n);
  // CBC-decrypts the n / 8 whole blocks in place; a trailing partial block is
  // left alone. False when n is 0 or the cipher cannot be set up.
  [[nodiscard]] bool DecryptBlocks(std::uint8_t* buffer, std::size_t n);

  // Builds the container of the n bytes and writes it over the file (created
  // when missing, cut to the new length). False with the last error set.
  [[nodiscard]] bool EncryptAndStore(const void* bytes, std::size_t n, std::u16string_view path);
  // Reads, decrypts and checks a container. On success `plain` holds the N
  // plaintext bytes (data() is NUL-terminated). Failures: the open error,
  // ERROR_INVALID_DATA (no "BF01" magic: not a container), ERROR_FILE_CORRUPT
  // (damaged: shorter than the encrypted record its length needs, which no
  // password can open), ERROR_INVALID_PASSWORD (digest mismatch: a wrong
  // password or damage that only the key could tell), ERROR_NOT_ENOUGH_MEMORY.
  [[nodiscard]] bool LoadAndDecrypt(std::u16string_view path, SecureBytes* plain);

  // Known-answer test of the block cipher: nullptr when it passes, otherwise
  // "Blowfish selftest failed (n)." for the first failing step n (1..4).
  [[nodiscard]] static const char* SelfTest();

 private:
  bool MakeContext();

  std::unique_ptr<BlowfishCbc> cipher_;
  std::uint8_t key_[kKeySize] = {};
};
