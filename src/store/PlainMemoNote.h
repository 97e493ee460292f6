// A plain note: a ".txt" file holding the text in the device code page, with
// CR LF line breaks and no byte-order mark.
#pragma once

#include "store/MemoNote.h"

class PlainMemoNote : public MemoNote {
 public:
  std::unique_ptr<MemoNote> GetNewInstance() const override;
  std::u16string_view GetExtension() const override { return u".txt"; }
  static constexpr int kMemoIcon = 2;
  int GetMemoIcon() const override { return kMemoIcon; }
  [[nodiscard]] bool GetMemoBody(PasswordManager* pm, SecureText& text) override;
  [[nodiscard]] bool GetMemoBodyA(PasswordManager* pm, SecureBytes& bytes) override;
  [[nodiscard]] bool SaveData(PasswordManager* pm, const SecureBytes& bytes,
                              std::u16string_view fullPath) override;
};
