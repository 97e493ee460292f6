#include "crypt/Gcrypt.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>

#include "platform/Win32.h"

namespace {

// 1.6 made the library thread-safe without callbacks; 1.8 added the secure pools that grow on
// demand.
constexpr const char* kMinimumVersion = "1.8.0";
// One pool of the library's secure memory: room for several Blowfish
// contexts (about 4 KiB each).
constexpr unsigned kSecurePoolSize = 32768;

bool g_ready = false;

DWORD ToWin32(gcry_error_t err) {
  switch (gcry_err_code(err)) {
    case GPG_ERR_ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case GPG_ERR_INV_ARG:
    case GPG_ERR_INV_LENGTH:
    case GPG_ERR_INV_KEYLEN:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

bool Fail(gcry_error_t err) {
  SetLastError(ToWin32(err));
  return false;
}

gcry_cipher_hd_t Handle(void* h) { return static_cast<gcry_cipher_hd_t>(h); }

}  // namespace

bool GcryptReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gcry_check_version(kMinimumVersion)) return;
    // The cipher contexts (the expanded key) come from the library's secure
    // memory: a small pool locked in RAM where RLIMIT_MEMLOCK allows it.
    // Where it does not, the pool works unlocked; the library's warnings
    // about that stay off, since standard error belongs to nerlo-cli's
    // output. More contexts than the pool holds (the search workers) get
    // further pools instead of failing.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_AUTO_EXPAND_SECMEM, kSecurePoolSize);
    gcry_control(GCRYCTL_INIT_SECMEM, kSecurePoolSize, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    g_ready = true;
  });
  if (!g_ready) SetLastError(ERROR_INVALID_FUNCTION);
  return g_ready;
}

bool Md5(const void* data, std::size_t n, std::uint8_t* digest) {
  if (!GcryptReady()) return false;
  gcry_md_hash_buffer(GCRY_MD_MD5, digest, data, n);
  return true;
}

bool RandomBytes(void* out, std::size_t n) {
  if (!GcryptReady()) return false;
  gcry_randomize(out, n, GCRY_STRONG_RANDOM);
  return true;
}

BlowfishEcb::~BlowfishEcb() { Close(); }

void BlowfishEcb::Close() {
  // gcry_cipher_close wipes the key schedule before it frees the context.
  if (handle_) gcry_cipher_close(Handle(handle_));
  handle_ = nullptr;
}

bool BlowfishEcb::SetKey(const std::uint8_t* key, std::size_t length) {
  Close();
  if (!GcryptReady()) return false;
  gcry_cipher_hd_t h = nullptr;
  gcry_error_t err =
      gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, GCRY_CIPHER_SECURE);
  if (err) return Fail(err);
  handle_ = h;
  err = gcry_cipher_setkey(h, key, length);
  if (err) {
    Close();
    return Fail(err);
  }
  return true;
}

bool BlowfishEcb::Encrypt(std::uint8_t* data, std::size_t n) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_encrypt(Handle(handle_), data, n, nullptr, 0);
  return err ? Fail(err) : true;
}

bool BlowfishEcb::Decrypt(std::uint8_t* data, std::size_t n) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_decrypt(Handle(handle_), data, n, nullptr, 0);
  return err ? Fail(err) : true;
}

bool BlowfishEcb::Decrypt(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_decrypt(Handle(handle_), out, n, in, n);
  return err ? Fail(err) : true;
}

BlowfishCbc::~BlowfishCbc() { Close(); }

void BlowfishCbc::Close() {
  if (handle_) gcry_cipher_close(Handle(handle_));
  handle_ = nullptr;
}

bool BlowfishCbc::SetKey(const std::uint8_t* key, std::size_t length, const std::uint8_t* iv) {
  Close();
  if (!GcryptReady()) return false;
  gcry_cipher_hd_t h = nullptr;
  gcry_error_t err =
      gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_SECURE);
  if (err) return Fail(err);
  handle_ = h;
  err = gcry_cipher_setkey(h, key, length);
  if (!err) err = gcry_cipher_setiv(h, iv, kBlock);
  if (err) {
    Close();
    return Fail(err);
  }
  return true;
}

bool BlowfishCbc::SetIv(const std::uint8_t* iv) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_setiv(Handle(handle_), iv, kBlock);
  return err ? Fail(err) : true;
}

bool BlowfishCbc::Encrypt(std::uint8_t* data, std::size_t n) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_encrypt(Handle(handle_), data, n, nullptr, 0);
  return err ? Fail(err) : true;
}

bool BlowfishCbc::Decrypt(std::uint8_t* data, std::size_t n) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  gcry_error_t err = gcry_cipher_decrypt(Handle(handle_), data, n, nullptr, 0);
  return err ? Fail(err) : true;
}

Md5Stream::~Md5Stream() {
  // gcry_md_close wipes the context, which holds a piece of the text.
  if (handle_) gcry_md_close(static_cast<gcry_md_hd_t>(handle_));
}

bool Md5Stream::Begin() {
  if (!GcryptReady()) return false;
  gcry_md_hd_t h = nullptr;
  gcry_error_t err = gcry_md_open(&h, GCRY_MD_MD5, 0);
  if (err) return Fail(err);
  handle_ = h;
  return true;
}

void Md5Stream::Write(const void* data, std::size_t n) {
  if (handle_ && n) gcry_md_write(static_cast<gcry_md_hd_t>(handle_), data, n);
}

bool Md5Stream::Finish(std::uint8_t* digest) {
  if (!handle_) return Fail(GPG_ERR_INV_ARG);
  auto h = static_cast<gcry_md_hd_t>(handle_);
  const unsigned char* result = gcry_md_read(h, GCRY_MD_MD5);
  if (result) std::memcpy(digest, result, kMd5Size);
  gcry_md_close(h);
  handle_ = nullptr;
  return result ? true : Fail(GPG_ERR_INV_ARG);
}
