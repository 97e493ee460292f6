// encrypt, decrypt, fingerprint, selftest.
#include <vector>

#include "CliCommands.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/RepositoryErrors.h"
#include "foundation/Strings.h"
#include "platform/Registry.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/Repository.h"
#include "store/URIOption.h"

namespace {

// A message text without its final full stop, to be continued.
std::u16string Sentence(int number) {
  // The empty check comes first because back() on an empty string is undefined. One stop is cut,
  // so that callers can append a colon and a reason.
  std::u16string text(Msg(number));
  if (!text.empty() && text.back() == u'.') text.pop_back();
  return text;
}

// The message the program's tree shows for a failed conversion.
int ReportConversion(bool encrypt, bool folder, DWORD code, const std::string& operand) {
  // The tests go from the specific codes to the general message, and a code not singled out ends
  // in the last return. The operand is passed on as the user typed it.
  if (code == kErrorNoPassword || code == ERROR_CANCELLED || code == ERROR_NO_DATA) {
    return FailWith(kMsgCantGetPassword, code, operand);
  }
  if (code == kErrorSourceLeftBehind) {
    return FailWith(encrypt ? kMsgPlainLeftBehind : kMsgCryptedLeftBehind, code, operand);
  }
  // Only a folder can fail in part, so for a single note this code falls through to the general
  // message.
  if (folder && code == kErrorSomeNotesFailed) {
    return FailWith(encrypt ? kMsgSomeNotEncrypted : kMsgSomeNotDecrypted, code, operand);
  }
  return FailWith(encrypt ? kMsgEncryptFailed : kMsgDecryptFailed, code, operand);
}

}  // namespace

int RunConvert(CliSession& session, bool encrypt) {
  // The index is valid because the command table demands exactly one operand for both encrypt and
  // decrypt.
  const std::string& operand = session.Args().operands[0];
  Target target;
  if (!session.Resolve(operand, Want::kNoteOrFolder, target)) return kExitFailed;
  URIOption option(URIOption::kEncrypted);
  option.encrypted = encrypt;
  // The error code is fetched straight after the failed call, before another call can replace it.
  if (!Repository::Instance().SetOption(target.uri, option)) {
    return ReportConversion(encrypt, target.folder, GetLastError(), operand);
  }
  // Without a new location in the option, the resolved one is printed.
  WriteName(option.newUri ? option.newUri->View() : target.uri.View());
  return kExitOk;
}

int RunFingerprint(CliSession& session) {
  const Property& property = Property::Instance();
  if (property.fingerPrintPresent) {
    std::u16string question(Msg(kMsgRegistered));
    question += u' ';
    question += Msg(kMsgChangePassword);
    question += u'?';
    // Asked before the password, so a refusal ends the command with the stored value untouched.
    if (!AskYesNo(question)) {
      return Fail(Sentence(kMsgRegisterFailed) + u": the registered one is kept");
    }
  }

  SecureText typed;
  PasswordAnswer answer = AskPassword(session.FilePassword(), true, typed);
  if (answer != PasswordAnswer::kGiven) {
    std::u16string why =
        answer == PasswordAnswer::kNoTerminal ? u"no terminal to ask on" : u"no password given";
    return Fail(Sentence(kMsgGetPasswordFailed) + u": " + why);
  }
  std::string bytes;
  const bool fits = WideToMultiByte(CP_ACP, typed.view(), bytes, WC_ERR_INVALID_CHARS);
  // Cleared before the result is looked at, so the typed text goes on both paths; the failure path
  // also wipes whatever the conversion left in bytes.
  typed.clear();
  if (!fits) {
    WipeString(bytes);
    return Fail(Msg(kMsgPasswordNotInCodePage));
  }
  SecureBytes password(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  WipeString(bytes);

  // Computed before the registry key is opened, so a failure here changes no setting.
  std::vector<std::uint8_t> fingerprint;
  if (!PasswordManager::MakeFingerprint(password, &fingerprint)) {
    return Fail(Msg(kMsgFingerprintFailed));
  }
  password.clear();

  // Only this value is written: a whole settings save would also store the
  // --root folder of this run as "TopDir".
  RegistryKey key;
  if (!key.Create(kPropertyKey)) return FailWith(kMsgRegisterFailed, GetLastError(), "");
  // Success is reported only once the value is both set and flushed; if setting fails, the flush
  // is not tried.
  if (!key.SetBinary(u"FingerPrint", fingerprint) || !key.Flush())
    return FailWith(kMsgRegisterFailed, GetLastError(), RegistryFilePath());
  WriteLine(Msg(kMsgRegistered));
  return kExitOk;
}

int RunSelfTest(CliSession&) {
  const char* failed = CryptManager::SelfTest();
  // A null result means the test passed; otherwise the returned text is widened and put into the
  // message.
  if (failed) return Fail(FormatW(Msg(kMsgSelfTestFailed), {ConvertToWide(failed)}));
  WriteLine(u"Self test of encryption libs passed.");
  return kExitOk;
}
