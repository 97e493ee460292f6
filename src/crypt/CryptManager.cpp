#include "crypt/CryptManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "crypt/Gcrypt.h"
#include "foundation/LockedMemory.h"
#include "foundation/MessageBox.h"
#include "foundation/NonCopyable.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"

namespace {

constexpr std::uint8_t kMagic[4] = {'B', 'F', '0', '1'};
constexpr std::uint8_t kIv[CryptManager::kBlockSize] = {'K', 'E', 'T', 'R', 'A', 'M', 'U', 'N'};
// Container header, random bytes, digest and the filler / last block.
constexpr std::size_t kFixedSize = 40;
// N is stored in 32 bits and the container must stay below 4 GiB.
constexpr std::size_t kMaxPlain = 0xFFFFFFFFu - 2 * kFixedSize;
bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

class FileCloser : NonCopyable {
 public:
  explicit FileCloser(HANDLE h) : h_(h) {}
  ~FileCloser() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  // Closes now and reports the result (the destructor then does nothing).
  bool Close() {
    bool ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool Resize(SecureBytes& buffer, std::size_t n) {
  try {
    buffer.resize(n);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return true;
}

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Bytes of the encrypted record for N plaintext bytes: random bytes, digest
// and the text, completed to a whole block (64-bit: N may be near 4 GiB).
std::uint64_t RecordSize(std::uint32_t n) {
  const std::uint64_t plain = CryptManager::kRecordHead + std::uint64_t{n};
  return (plain + CryptManager::kBlockSize - 1) / CryptManager::kBlockSize *
         CryptManager::kBlockSize;
}

// Reads up to n bytes, looping over short reads; the count read goes to *got.
bool ReadFully(HANDLE h, std::uint8_t* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  while (*got < n) {
    DWORD read = 0;
    if (!ReadFile(h, buffer + *got, static_cast<DWORD>(n - *got), &read)) return false;
    if (read == 0) break;
    *got += read;
  }
  return true;
}

// Big containers are decrypted in pieces on several threads: CBC decryption
// of a block needs only its own ciphertext and the block before, so each
// piece starts from the ciphertext block in front of it. This thread takes
// the digest of the pieces in order as they are done, so the (serial) MD5
// runs alongside the decryption instead of after it.
constexpr std::size_t kPiece = 256 * 1024;
constexpr std::size_t kParallelFrom = 4 * kPiece;
constexpr unsigned kMaxDecryptThreads = 4;

struct PieceJob {
  const std::uint8_t* key;
  std::uint8_t* data;
  std::size_t whole;
  std::vector<std::uint8_t> ivs;  // 8 bytes per piece, taken before any is decrypted
  std::atomic<std::size_t> next{0};
  std::unique_ptr<std::atomic<int>[]> state;  // 0 waiting, 1 decrypted, 2 failed
  std::atomic<DWORD> error{ERROR_SUCCESS};

  std::size_t Count() const { return (whole + kPiece - 1) / kPiece; }

  void Run() {
    BlowfishCbc cipher;
    const bool ready = cipher.SetKey(key, CryptManager::kKeySize, ivs.data());
    if (!ready) error.store(GetLastError());
    // A thread that cannot decrypt still marks the pieces it takes, so the
    // digest thread never waits for a piece nobody works on.
    for (std::size_t i; (i = next.fetch_add(1)) < Count();) {
      const std::size_t off = i * kPiece;
      const std::size_t len = std::min(kPiece, whole - off);
      const bool ok = ready && cipher.SetIv(ivs.data() + 8 * i) && cipher.Decrypt(data + off, len);
      if (!ok && ready) error.store(GetLastError());
      state[i].store(ok ? 1 : 2, std::memory_order_release);
      state[i].notify_one();
    }
  }
};

// Decrypts the whole blocks of the record in place and puts MD5 of its n
// text bytes (from offset 24) into `digest`. False with the last error set.
bool DecryptInPieces(const std::uint8_t* key, std::uint8_t* data, std::size_t whole, std::size_t n,
                     std::uint8_t* digest) {
  PieceJob job;
  job.key = key;
  job.data = data;
  job.whole = whole;
  const std::size_t count = job.Count();
  try {
    job.ivs.resize(8 * count);
    job.state = std::make_unique<std::atomic<int>[]>(count);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  std::memcpy(job.ivs.data(), kIv, 8);
  for (std::size_t i = 1; i < count; ++i) std::memcpy(&job.ivs[8 * i], data + i * kPiece - 8, 8);

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min<unsigned>(
      {kMaxDecryptThreads, cores > 1 ? cores - 1 : 1u, static_cast<unsigned>(count)});
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < wanted; ++t) {
    try {
      threads.emplace_back([&job] { job.Run(); });
    } catch (const std::system_error&) {
      break;  // fewer threads; with none this thread decrypts alone below
    }
  }
  if (threads.empty()) job.Run();

  Md5Stream md5;
  bool ok = md5.Begin();
  const std::size_t textEnd = CryptManager::kRecordHead + n;
  for (std::size_t i = 0; i < count; ++i) {
    job.state[i].wait(0, std::memory_order_acquire);
    if (job.state[i].load(std::memory_order_acquire) != 1) ok = false;
    if (!ok) continue;  // still wait for every piece before the threads end
    const std::size_t from = std::max(i * kPiece, CryptManager::kRecordHead);
    const std::size_t to = std::min((i + 1) * kPiece, textEnd);
    if (from < to) md5.Write(data + from, to - from);
  }
  for (std::thread& t : threads) t.join();
  if (!ok) {
    DWORD error = job.error.load();
    return Fail(error == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : error);
  }
  return md5.Finish(digest);
}

}  // namespace

CryptManager::CryptManager() { LockMemory(key_, sizeof key_); }

CryptManager::~CryptManager() {
  SecureZero(key_, sizeof key_);
  UnlockMemory(key_, sizeof key_);
  cipher_.reset();
}

bool CryptManager::Init(const void* password, std::size_t length) {
  // Other code (random note file names) draws from rand() after this.
  std::srand(static_cast<unsigned>(GetSystemTimeAsFileTime() & 0xFFFFFFFFu));
  return Md5(password, length, key_);
}

bool CryptManager::SetKey(const SecureBytes& password) {
  return Md5(password.data(), password.size(), key_);
}

bool CryptManager::MakeContext() {
  cipher_.reset();
  try {
    cipher_ = std::make_unique<BlowfishCbc>();
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (!cipher_->SetKey(key_, kKeySize, kIv)) {
    cipher_.reset();
    return false;
  }
  return true;
}

bool CryptManager::Encrypt(std::uint8_t* buffer, std::size_t n) {
  if (n == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!MakeContext()) return false;
  // Bytes missing from a short last block count as zero; the buffer has
  // room for the whole block, which the ciphertext fills.
  const std::size_t whole = (n + kBlockSize - 1) / kBlockSize * kBlockSize;
  std::memset(buffer + n, 0, whole - n);
  return cipher_->Encrypt(buffer, whole);
}

bool CryptManager::DecryptBlocks(std::uint8_t* buffer, std::size_t n) {
  if (n == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!MakeContext()) return false;
  const std::size_t whole = n - n % kBlockSize;
  return whole == 0 || cipher_->Decrypt(buffer, whole);
}

bool CryptManager::EncryptAndStore(const void* bytes, std::size_t n, std::u16string_view path) {
  if (n > kMaxPlain) return Fail(ERROR_INVALID_PARAMETER);
  // 40 bytes + N rounded down: room for the last CBC block, and the eight
  // filler bytes when N is a multiple of 8.
  SecureBytes box;
  if (!Resize(box, kFixedSize + n - n % kBlockSize)) return false;
  std::uint8_t* p = box.data();
  std::memcpy(p, kMagic, 4);
  PutLe32(p + 4, static_cast<std::uint32_t>(n));
  // The leading random block makes every store of the same text differ in
  // every block. It comes from the library's generator rather than rand():
  // rand() is seeded from the clock, so its bytes are guessable.
  if (!RandomBytes(p + 8, 8)) return false;
  if (!Md5(bytes, n, p + 16)) return false;
  if (n) std::memcpy(p + kHeaderSize + kRecordHead, bytes, n);
  if (!Encrypt(p + kHeaderSize, kRecordHead + n)) return false;

  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) return false;
  FileCloser closer(h);
  DWORD written = 0;
  if (!WriteFile(h, p, static_cast<DWORD>(box.size()), &written) || written != box.size()) {
    DWORD err = GetLastError();
    if (err == ERROR_SUCCESS) err = ERROR_WRITE_FAULT;
    ShowMessageBox(FormatW(u"CryptManager::EncryptAndStore write failed %d", {err}), u"DEBUG",
                   MB_OK);
    return Fail(err);
  }
  // OPEN_ALWAYS keeps an older, longer content beyond what was written.
  if (!SetEndOfFile(h)) return false;
  return closer.Close();
}

bool CryptManager::LoadAndDecrypt(std::u16string_view path, SecureBytes* plain) {
  plain->clear();
  HANDLE h = CreateFileW(path, GENERIC_READ, 0, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  FileCloser closer(h);
  DWORD size = GetFileSize(h);
  if (size == INVALID_FILE_SIZE) return false;

  std::uint8_t head[kHeaderSize];
  std::size_t got = 0;
  if (!ReadFully(h, head, kHeaderSize, &got)) return false;
  if (got < 4 || std::memcmp(head, kMagic, 4) != 0) return Fail(ERROR_INVALID_DATA);
  // From here on the file is a container. One too short for the record its
  // header announces (the encrypted record is 24 + N bytes rounded up to a
  // whole block) cannot be opened by any password: it is reported as
  // damaged, and that says nothing about the password. A digest mismatch
  // below can be a wrong password or damage alike and stays a wrong password.
  if (got < kHeaderSize) return Fail(ERROR_FILE_CORRUPT);
  std::uint32_t n = GetLe32(head + 4);
  std::size_t body = size > kHeaderSize ? size - kHeaderSize : 0;
  if (body < RecordSize(n)) return Fail(ERROR_FILE_CORRUPT);

  // The record is read and decrypted in the caller's buffer, and the text
  // moved to its front: no second buffer of the note's size. Every failure
  // below clears the buffer, which wipes what it held.
  SecureBytes& work = *plain;
  if (!Resize(work, body)) return false;
  if (!ReadFully(h, work.data(), body, &got)) {
    work.clear();
    return false;
  }
  // The file may have shrunk since its size was taken: judge by what was read.
  if (got < RecordSize(n)) {
    work.clear();
    return Fail(ERROR_FILE_CORRUPT);
  }
  std::uint8_t digest[kMd5Size];
  const bool decrypted =
      got >= kParallelFrom
          ? DecryptInPieces(key_, work.data(), got - got % kBlockSize, n, digest)
          : DecryptBlocks(work.data(), got) && Md5(work.data() + kRecordHead, n, digest);
  if (!decrypted) {
    work.clear();
    return false;
  }
  if (std::memcmp(digest, work.data() + 8, kMd5Size) != 0) {
    work.clear();
    return Fail(ERROR_INVALID_PASSWORD);
  }
  if (n) std::memmove(work.data(), work.data() + kRecordHead, n);
  // Shrinking zeroes the bytes behind the text (the digest and the fill).
  work.resize(n);
  return true;
}

const char* CryptManager::SelfTest() {
  // Published Blowfish vectors (Eric Young's set): key, plain, cipher.
  struct Vector {
    std::uint8_t key[8], plain[8], cipher[8];
  };
  static const Vector kVectors[4] = {
      {{0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {0x51, 0x86, 0x6F, 0xD5, 0xB8, 0x5E, 0xCB, 0x8A}},
      {{0x30, 0, 0, 0, 0, 0, 0, 0},
       {0x10, 0, 0, 0, 0, 0, 0, 0x01},
       {0x7D, 0x85, 0x6F, 0x9A, 0x61, 0x30, 0x63, 0xF2}},
      {{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
       {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
       {0x24, 0x66, 0xDD, 0x87, 0x8B, 0x96, 0x3C, 0x9D}},
  };
  static const char* const kTexts[4] = {
      "Blowfish selftest failed (1).", "Blowfish selftest failed (2).",
      "Blowfish selftest failed (3).", "Blowfish selftest failed (4)."};
  // Steps 1 and 2 encrypt and decrypt the first pair of vectors, steps 3
  // and 4 the second pair.
  for (int step = 0; step < 4; ++step) {
    bool encrypt = step % 2 == 0;
    for (int v = 2 * (step / 2); v < 2 * (step / 2) + 2; ++v) {
      BlowfishEcb bf;
      std::uint8_t block[8];
      std::memcpy(block, encrypt ? kVectors[v].plain : kVectors[v].cipher, 8);
      bool ok =
          bf.SetKey(kVectors[v].key, 8) && (encrypt ? bf.Encrypt(block, 8) : bf.Decrypt(block, 8));
      if (!ok || std::memcmp(block, encrypt ? kVectors[v].cipher : kVectors[v].plain, 8) != 0)
        return kTexts[step];
    }
  }
  return nullptr;
}
