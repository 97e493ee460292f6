// The password for encrypted notes, held in memory from the dialog until it
// is forgotten: on command, at exit, after a wrong password, or PassTimeOut
// minutes after the last key press or tap. The dialog is reached through an
// installable prompt (the Qt dialog in the program, a script in tests); the
// one-minute timer 104 and the time-out notice go to the owner (the main
// frame).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NonCopyable.h"
#include "foundation/SecureBuffer.h"
#include "platform/Win32.h"

// What the manager needs from the window that owns it.
class PasswordOwner {
 public:
  virtual ~PasswordOwner() = default;
  // Starts timer 104 (period 60 000 ms) whose ticks call CheckTimeout; false
  // when it cannot be started. Starting a running timer restarts it.
  virtual bool StartPasswordTimer() = 0;
  virtual void StopPasswordTimer() = 0;
  // "WM_TIMER with identifier 0": the idle time-out has passed. The owner
  // closes an encrypted note it shows and calls ForgetPassword.
  virtual void OnPasswordTimeout() = 0;
};

// Dialog 105: shows the dialog (field 1006 usable only with `confirm`) and
// returns IDOK with the typed text in `password`, or IDCANCEL (any other value
// counts as cancelled). Called on the thread that asked for the password; a
// prompt that shows a window carries the request to the GUI thread and raises
// the modal flag there.
using PasswordPrompt = std::function<int(bool confirm, SecureText& password)>;

// What a request for the password is for, for the dialog to name: while
// one lives, requests made on its thread are for `what` (a note's or a
// folder's path relative to the root, "\" separators). Operations that
// reach many notes (a search across the tree, a folder's encryption) set
// one, so that the user knows which note asks.
class PasswordSubject : NonCopyable {
 public:
  explicit PasswordSubject(std::u16string_view what);
  ~PasswordSubject();

  // The innermost subject of the calling thread; empty when none.
  static std::u16string_view Current();

 private:
  std::u16string what_;
  const PasswordSubject* outer_;
};

class PasswordManager : NonCopyable {
 public:
  static constexpr int kTimerId = 104;
  static constexpr unsigned kTimerPeriodMs = 60000;
  static constexpr std::size_t kFingerprintSize = 33;
  static constexpr int kFingerprintRounds = 64;

  ~PasswordManager();

  // Stores the owner (may be null: then a time-out forgets the password
  // directly and no timer runs); the last activity becomes now.
  void Init(PasswordOwner* owner);
  // Without a prompt every request counts as cancelled.
  void SetPrompt(PasswordPrompt prompt);

  // The held password, or (none held) the one typed into the dialog, copied
  // into `password` (device code page bytes, no terminator in size()). False
  // when none could be had: `*cancelled` is set when the user cancelled;
  // otherwise messages 23 / 24 have been shown. The copy belongs to the
  // caller, so a time-out during its use cannot pull it away.
  [[nodiscard]] bool GetPassword(bool confirm, bool* cancelled, SecureBytes* password);
  bool HasPassword() const;
  // A copy of the held password without asking for one; false when none is
  // held. For readers that must not prompt (the search workers).
  [[nodiscard]] bool CopyHeldPassword(SecureBytes* password) const;
  // Wipes and drops the held password and stops timer 104; nothing when none
  // is held.
  void ForgetPassword();
  // Forgets the password because it proved wrong (it did not open a note or
  // the fingerprint refused it): the next request tells the user so.
  void RefusePassword();
  // True while the prompt runs for a request that follows RefusePassword.
  bool WasRefused() const { return refused_.load(); }
  // Whether an operation that reaches many notes (a search across the
  // tree, a virtual folder's grep stage, a folder's encryption or
  // decryption) asks again at the same note when the password proved wrong
  // there, instead of failing that note. On for a prompt that can answer
  // differently each time (the dialog); off for one that gives the same
  // answer whatever happened (a password file), which would ask forever.
  void SetAskAgainWhenWrong(bool on) { askAgain_.store(on); }
  bool AsksAgainWhenWrong() const { return askAgain_.load(); }
  // True when `error`, the failure of a read or a write under the password,
  // means that password was wrong and another is to be asked for.
  bool AsksAgainAfter(DWORD error) const {
    return AsksAgainWhenWrong() && error == ERROR_INVALID_PASSWORD;
  }
  // The user pressed a key or tapped.
  void UpdateAccess();
  // Tells the owner of a time-out when a password is held and more than
  // PassTimeOut minutes passed since the last activity.
  void CheckTimeout();
  // While deferred (calls nest) CheckTimeout does nothing, so a tree search
  // keeps the password it is using until it has ended; the first check
  // after the last EndDeferTimeout acts on an overdue time-out.
  void DeferTimeout();
  void EndDeferTimeout();
  bool IsTimeoutDeferred() const;

  // True when `password` matches the 33-byte fingerprint (version 1, salt,
  // hash). False on mismatch; false with ERROR_INVALID_DATA when the version
  // is not 1 or the size is not 33.
  [[nodiscard]] static bool CheckFingerprint(std::span<const std::uint8_t> fingerprint,
                                             const SecureBytes& password);
  // A new fingerprint of `password`: version 1, a random 16-byte salt and the
  // 64-round hash. False only when the cipher cannot be used.
  [[nodiscard]] static bool MakeFingerprint(const SecureBytes& password,
                                            std::vector<std::uint8_t>* fingerprint);
  // The 64-round hash of the salt under the password (16 bytes into `hash`).
  [[nodiscard]] static bool FingerprintHash(const std::uint8_t* salt, const SecureBytes& password,
                                            std::uint8_t* hash);

 private:
  // PassTimeOut in 100-ns units.
  static std::uint64_t TimeoutTicks();

  PasswordOwner* owner_ = nullptr;
  PasswordPrompt prompt_;
  mutable std::mutex mutex_;  // guards password_ (the search worker may ask too)
  SecureBytes password_;
  bool held_ = false;
  std::atomic<FILETIME> lastAccess_{0};
  std::atomic<int> timeoutDeferrals_{0};
  std::atomic<bool> refused_{false};
  std::atomic<bool> askAgain_{false};
};

// Defers the manager's idle time-out for its lifetime (see DeferTimeout), so
// that work reading encrypted notes keeps the password it is using until it
// has ended; an overdue time-out acts at the first check afterwards. A null
// manager defers nothing.
class PasswordTimeoutDeferral : NonCopyable {
 public:
  explicit PasswordTimeoutDeferral(PasswordManager* manager) : manager_(manager) {
    if (manager_) manager_->DeferTimeout();
  }
  ~PasswordTimeoutDeferral() {
    if (manager_) manager_->EndDeferTimeout();
  }

 private:
  PasswordManager* manager_;
};
