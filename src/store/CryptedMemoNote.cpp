#include "store/CryptedMemoNote.h"

#include <cstring>
#include <span>

#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/PlainMemoNote.h"

namespace {

// Forgets the password without disturbing the error code being reported;
// a `refused` one (it did not open the note) is forgotten so that the next
// request says it was wrong.
void ForgetKeepingError(PasswordManager* pm, bool refused = false) {
  DWORD error = GetLastError();
  if (refused)
    pm->RefusePassword();
  else
    pm->ForgetPassword();
  SetLastError(error);
}

// Gets the password for an operation; false with the last error set.
bool AskPassword(PasswordManager* pm, bool confirm, SecureBytes& password) {
  if (!pm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  bool cancelled = false;
  if (!pm->GetPassword(confirm, &cancelled, &password)) {
    if (cancelled) SetLastError(ERROR_CANCELLED);
    return false;
  }
  return true;
}

// True when no fingerprint is registered or the password matches it.
bool MatchesFingerprint(const SecureBytes& password) {
  const Property& property = Property::Instance();
  if (!property.fingerPrintPresent) return true;
  return PasswordManager::CheckFingerprint(std::span<const std::uint8_t>(property.fingerPrint),
                                           password);
}

// Every byte is text, a NUL included: the buffer carries its length.
std::size_t ByteLength(const SecureBytes& bytes) { return bytes.size(); }

}  // namespace

std::unique_ptr<MemoNote> CryptedMemoNote::GetNewInstance() const {
  return std::make_unique<CryptedMemoNote>();
}

bool CryptedMemoNote::GetMemoBodyA(PasswordManager* pm, SecureBytes& bytes) {
  SecureBytes password;
  if (!AskPassword(pm, false, password)) return false;

  bool forgetAtEnd = false;
  if (!MatchesFingerprint(password)) {
    int answer = ShowMessageBox(Msg(kMsgMismatchContinue), Msg(kMsgMismatchCaption),
                                MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
      pm->RefusePassword();
      SetLastError(ERROR_INVALID_PASSWORD);
      return false;
    }
    // The user goes on with a password the fingerprint refuses: use it for
    // this read only.
    forgetAtEnd = true;
  }

  CryptManager crypt;
  crypt.Init(password);
  bool ok = crypt.LoadAndDecrypt(GetFullPath(), &bytes);
  // A password that does not open the note is dropped, so the next try asks
  // again. A damaged container fails before the password is used: that
  // says nothing against the password, which is kept.
  if (!ok && GetLastError() == ERROR_INVALID_PASSWORD)
    ForgetKeepingError(pm, true);
  else if ((!ok && GetLastError() != ERROR_FILE_CORRUPT) || forgetAtEnd)
    ForgetKeepingError(pm);
  return ok;
}

bool CryptedMemoNote::ReadWithPassword(const SecureBytes& password, SecureBytes& bytes) const {
  CryptManager crypt;
  if (!crypt.SetKey(password)) return false;
  return crypt.LoadAndDecrypt(GetFullPath(), &bytes);
}

bool CryptedMemoNote::PassesFingerprint(const SecureBytes& password) {
  return MatchesFingerprint(password);
}

bool CryptedMemoNote::GetMemoBody(PasswordManager* pm, SecureText& text) {
  SecureBytes bytes;
  if (!GetMemoBodyA(pm, bytes)) return false;
  // A page that cannot decode gives an empty text, as it always has.
  if (!ConvertToWide(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), ByteLength(bytes)), text))
    text.clear();
  return true;
}

bool CryptedMemoNote::SaveData(PasswordManager* pm, const SecureBytes& bytes,
                               std::u16string_view fullPath) {
  SecureBytes password;
  if (!AskPassword(pm, true, password)) return false;
  if (!MatchesFingerprint(password)) {
    ShowMessageBox(Msg(kMsgMismatch), Msg(kMsgMismatchCaption), MB_OK | MB_ICONWARNING);
    pm->RefusePassword();
    SetLastError(ERROR_INVALID_PASSWORD);
    return false;
  }
  CryptManager crypt;
  crypt.Init(password);
  return crypt.EncryptAndStore(bytes.data(), ByteLength(bytes), fullPath);
}

std::unique_ptr<MemoNote> CryptedMemoNote::Decrypt(PasswordManager* pm, std::u16string& headline) {
  // The plain file gets the decrypted bytes as they are; the text is only
  // for the name, so no conversion can change what is stored.
  SecureBytes bytes;
  if (!GetMemoBodyA(pm, bytes)) return nullptr;
  SecureText text;
  {
    std::u16string wide = ConvertToWide(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    text.assign(wide.data(), wide.size());
    WipeString(wide);
  }

  std::u16string folder = GetDirectoryPart(path_);
  std::u16string name =
      Property::Instance().keepTitle ? GetNameFromPath(path_) : ExtractHeadline(text.view());
  std::u16string fullPath;
  std::u16string relativePath;
  if (!MakeUniqueFileName(folder, name, u".txt", fullPath, relativePath, headline)) {
    return nullptr;
  }

  auto plain = std::make_unique<PlainMemoNote>();
  if (!plain->SetMemoPath(relativePath)) return nullptr;
  if (!plain->SaveData(pm, bytes, fullPath)) {
    // Whatever part of the plain text reached the disk must not stay behind
    // as a stray note beside the encrypted one.
    DWORD error = GetLastError();
    if (FileExists(fullPath)) (void)WipeFile(fullPath);
    SetLastError(error);
    return nullptr;
  }
  return plain;
}
