// An encrypted note: a ".chi" file (or a ".chs" file under a random name)
// holding the text in the "BF01" container, with the password that the
// password manager holds.
#pragma once

#include "store/MemoNote.h"

class CryptedMemoNote : public MemoNote {
 public:
  std::unique_ptr<MemoNote> GetNewInstance() const override;
  std::u16string_view GetExtension() const override { return u".chi"; }
  static constexpr int kMemoIcon = 3;
  int GetMemoIcon() const override { return kMemoIcon; }
  // Asks for the password without confirmation; checks it against the
  // fingerprint (message 33 lets the user go on). A wrong password is
  // forgotten and the result is ERROR_INVALID_PASSWORD.
  [[nodiscard]] bool GetMemoBody(PasswordManager* pm, SecureText& text) override;
  [[nodiscard]] bool GetMemoBodyA(PasswordManager* pm, SecureBytes& bytes) override;
  // The text under a password in hand: no dialog, no box, nothing
  // forgotten, the C library's generator untouched (safe on a worker
  // thread). False with the last error set (ERROR_INVALID_PASSWORD for a
  // wrong one).
  [[nodiscard]] bool ReadWithPassword(const SecureBytes& password, SecureBytes& bytes) const;
  // True when no fingerprint is registered or `password` matches it.
  [[nodiscard]] static bool PassesFingerprint(const SecureBytes& password);
  // Asks for the password with confirmation; a fingerprint mismatch refuses
  // the save (message 34).
  [[nodiscard]] bool SaveData(PasswordManager* pm, const SecureBytes& bytes,
                              std::u16string_view fullPath) override;
  std::unique_ptr<MemoNote> Decrypt(PasswordManager* pm, std::u16string& headline) override;
  bool IsEncrypted() const override { return true; }
};
