/*
 * Keeps one password in memory and hands out copies of it. A request takes the held bytes under
 * mutex_; when there are none it runs the prompt unlocked, converts the answer to the ANSI code
 * page, starts the owner's timer and stores the result. CheckTimeout compares the last activity
 * with the allowed idle time and passes an expiry to the owner, or drops the password itself when
 * there is no owner. Init and SetPrompt write their members without the lock, so they belong
 * before requests from other threads. The fingerprint functions use none of this state and work
 * only on their arguments.
 */
#include "crypt/PasswordManager.h"

#include <cstring>
#include <new>

#include "crypt/CryptManager.h"
#include "crypt/Gcrypt.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"

namespace {

constexpr std::uint8_t kFingerprintVersion = 1;
constexpr std::size_t kSaltSize = 16;
constexpr std::int64_t kTicksPerMinute = 600000000;  // 100-ns units

}  // namespace

// A password still held makes this call the owner's StopPasswordTimer, so the owner must outlive
// the manager or the password must be forgotten first.
PasswordManager::~PasswordManager() { ForgetPassword(); }

void PasswordManager::Init(PasswordOwner* owner) {
  owner_ = owner;
  // Otherwise lastAccess_ would still be 0 and the first check with a password held would find the
  // time-out long overdue.
  UpdateAccess();
}

void PasswordManager::SetPrompt(PasswordPrompt prompt) { prompt_ = std::move(prompt); }

bool PasswordManager::HasPassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

bool PasswordManager::CopyHeldPassword(SecureBytes* password) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!held_) {
    password->clear();
    return false;
  }
  password->assign(password_.data(), password_.size());
  return true;
}

bool PasswordManager::GetPassword(bool confirm, bool* cancelled, SecureBytes* password) {
  if (cancelled) *cancelled = false;
  password->clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_) {
      password->assign(password_.data(), password_.size());
      return true;
    }
  }
  // No lock while the dialog is up: the GUI thread keeps running its timer
  // and time-out checks meanwhile.
  SecureText typed;
  int answer = prompt_ ? prompt_(confirm, typed) : IDCANCEL;
  // Cleared only once the prompt has returned, so that WasRefused still answers true while the
  // dialog words its request.
  refused_.store(false);
  if (answer != IDOK) {
    if (cancelled) *cancelled = true;
    SetLastError(ERROR_CANCELLED);
    return false;
  }
  std::string bytes;
  const bool fits = WideToMultiByte(CP_ACP, typed.view(), bytes, WC_ERR_INVALID_CHARS);
  typed.clear();
  if (!fits) {
    // A "?" for each character the page lacks would let any other such
    // password, or "?" itself, open the note.
    WipeString(bytes);
    ShowMessageBox(Msg(kMsgPasswordNotInCodePage), u"ERROR", MB_OK | MB_ICONERROR);
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  if (bytes.empty()) {
    ShowMessageBox(Msg(kMsgCantGetPassword), u"ERROR", MB_OK | MB_ICONERROR);
    SetLastError(ERROR_NO_DATA);
    return false;
  }
  // The timer starts before the password is stored: if it cannot run, the request fails instead of
  // holding a password that no tick would expire.
  if (owner_ && !owner_->StartPasswordTimer()) {
    WipeString(bytes);
    ShowMessageBox(Msg(kMsgSetTimerFailed), u"ERROR", MB_OK | MB_ICONERROR);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // Another thread may have been asked at the same time; the later answer wins.
    password_.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    held_ = true;
    password->assign(password_.data(), password_.size());
  } catch (const std::bad_alloc&) {
    WipeString(bytes);
    // Unwinding has already released the lock_guard, so ForgetPassword can take the non-recursive
    // mutex_ here.
    ForgetPassword();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  WipeString(bytes);
  return true;
}

void PasswordManager::ForgetPassword() {
  refused_.store(false);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_) return;
    password_.clear();  // wipes the bytes before they are freed
    held_ = false;
  }
  // Called after the lock's block has ended, so an owner that calls back into the manager does not
  // deadlock on mutex_.
  if (owner_) owner_->StopPasswordTimer();
}

void PasswordManager::RefusePassword() {
  ForgetPassword();
  // Must follow ForgetPassword, which clears the same flag; in the other order the next prompt
  // would not learn of the refusal.
  refused_.store(true);
}

namespace {
// Top of a per-thread stack linked through outer_. With a folder's subject alive and a note's
// created inside it, Current gives the note, then the folder again once the note's subject is
// destroyed. Subjects must therefore end in reverse order, on the thread that made them.
thread_local const PasswordSubject* tCurrentSubject = nullptr;
}  // namespace

PasswordSubject::PasswordSubject(std::u16string_view what)
    : what_(what), outer_(tCurrentSubject) {
  tCurrentSubject = this;
}

PasswordSubject::~PasswordSubject() { tCurrentSubject = outer_; }

// The view points into the living subject's own string; copy it before that subject ends or before
// passing it on for later use.
std::u16string_view PasswordSubject::Current() {
  return tCurrentSubject ? std::u16string_view(tCurrentSubject->what_) : std::u16string_view();
}

void PasswordManager::UpdateAccess() { lastAccess_.store(GetSystemTimeAsFileTime()); }

std::uint64_t PasswordManager::TimeoutTicks() {
  // Widened to 64 bits before multiplying: 5 minutes are already 3,000,000,000 ticks, too many for
  // a signed 32-bit value. A setting of zero or less gives 0 ticks.
  std::int64_t minutes = Property::Instance().passTimeOut;
  return minutes > 0 ? static_cast<std::uint64_t>(minutes * kTicksPerMinute) : 0;
}

void PasswordManager::DeferTimeout() { timeoutDeferrals_.fetch_add(1); }

void PasswordManager::EndDeferTimeout() {
  if (timeoutDeferrals_.load() > 0) timeoutDeferrals_.fetch_sub(1);
}

bool PasswordManager::IsTimeoutDeferred() const { return timeoutDeferrals_.load() > 0; }

void PasswordManager::CheckTimeout() {
  if (IsTimeoutDeferred() || !HasPassword()) return;
  FILETIME now = GetSystemTimeAsFileTime();
  FILETIME last = lastAccess_.load();
  // A clock set back gives no time-out rather than a huge unsigned interval.
  if (now <= last || now - last <= TimeoutTicks()) return;
  // With an owner the password stays held until the owner calls ForgetPassword. No lock is held
  // here, since HasPassword released it on return.
  if (owner_)
    owner_->OnPasswordTimeout();
  else
    ForgetPassword();
}

bool PasswordManager::FingerprintHash(const std::uint8_t* salt, const SecureBytes& password,
                                      std::uint8_t* hash) {
  CryptManager crypt;
  if (!crypt.Init(password)) return false;
  std::uint8_t x[kSaltSize];
  std::uint8_t digest[kMd5Size];
  std::memcpy(x, salt, kSaltSize);
  bool ok = true;
  // Each round encrypts the 16-byte block in place and replaces it with the MD5 of the result,
  // which feeds the next round. The first failing step ends the loop, and `hash` is written only
  // after all rounds succeed. Changing the round count or the order makes stored fingerprints stop
  // matching.
  for (int round = 0; ok && round < kFingerprintRounds; ++round) {
    ok = crypt.Encrypt(x, kSaltSize) && Md5(x, kSaltSize, digest);
    std::memcpy(x, digest, kSaltSize);
  }
  if (ok) std::memcpy(hash, x, kSaltSize);
  SecureZero(x, sizeof x);
  SecureZero(digest, sizeof digest);
  return ok;
}

bool PasswordManager::CheckFingerprint(std::span<const std::uint8_t> fingerprint,
                                       const SecureBytes& password) {
  // The size is tested first, so an empty span is never indexed. The 33 bytes are the version at
  // 0, the salt at 1 to 16 and the hash at 17 to 32.
  if (fingerprint.size() != kFingerprintSize || fingerprint[0] != kFingerprintVersion) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::uint8_t hash[kSaltSize];
  if (!FingerprintHash(fingerprint.data() + 1, password, hash)) return false;
  bool match = std::memcmp(hash, fingerprint.data() + 1 + kSaltSize, kSaltSize) == 0;
  SecureZero(hash, sizeof hash);
  return match;
}

bool PasswordManager::MakeFingerprint(const SecureBytes& password,
                                      std::vector<std::uint8_t>* fingerprint) {
  // Built in a local vector and moved out at the end, so a failure leaves the caller's vector as
  // it was.
  std::vector<std::uint8_t> made(kFingerprintSize);
  made[0] = kFingerprintVersion;
  if (!RandomBytes(made.data() + 1, kSaltSize)) return false;
  if (!FingerprintHash(made.data() + 1, password, made.data() + 1 + kSaltSize)) return false;
  *fingerprint = std::move(made);
  return true;
}
