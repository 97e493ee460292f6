#include "store/PlainMemoNote.h"

#include "foundation/DiskFile.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"

std::unique_ptr<MemoNote> PlainMemoNote::GetNewInstance() const {
  return std::make_unique<PlainMemoNote>();
}

bool PlainMemoNote::GetMemoBodyA(PasswordManager*, SecureBytes& bytes) {
  DiskFile file;
  if (!file.Open(GetFullPath(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return false;
  // The bytes exactly as on disk: no byte-order mark is looked for and the
  // CR LF line breaks stay, since that is what the editor saved.
  bytes.resize(file.GetSize());
  DWORD total = 0;
  if (!file.ReadFully(bytes.data(), static_cast<DWORD>(bytes.size()), &total)) return false;
  bytes.resize(total);
  return true;
}

bool PlainMemoNote::GetMemoBody(PasswordManager* pm, SecureText& text) {
  SecureBytes bytes;
  if (!GetMemoBodyA(pm, bytes)) return false;
  // Every byte is text, a NUL included: the buffer carries its length. A
  // page that cannot decode gives an empty text, as it always has.
  if (!ConvertToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     text))
    text.clear();
  return true;
}

bool PlainMemoNote::SaveData(PasswordManager*, const SecureBytes& bytes,
                             std::u16string_view fullPath) {
  DiskFile file;
  if (!file.Open(fullPath, GENERIC_WRITE, 0, OPEN_ALWAYS)) return false;
  const std::size_t length = bytes.size();
  if (length > 0 && !file.Write(bytes.data(), static_cast<DWORD>(length))) return false;
  return file.SetEndOfFile();
}
