// list, cat, new, save: reading and writing notes through the note objects
// and the repository, as the program's tree and editor do.
#include <algorithm>
#include <cstring>
#include <string>

#include "CliCommands.h"
#include "CliSession.h"
#include "foundation/NoteType.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "store/DirectoryList.h"
#include "store/MemoNote.h"
#include "store/PlainMemoNote.h"
#include "store/Repository.h"

namespace {

constexpr std::size_t kMaxOutputBytes = std::size_t{1} << 40;

const std::string& OperandOr(const CliSession& session, std::size_t index,
                             const std::string& fallback) {
  const auto& operands = session.Args().operands;
  return index < operands.size() ? operands[index] : fallback;
}

// CR LF becomes LF in place; the runs between carriage returns move whole.
void FoldCrLf(SecureBytes& bytes) {
  std::uint8_t* const data = bytes.data();
  // Note files are far below this; the bound also tells the compiler that
  // the size cannot wrap around.
  const std::size_t size = std::min(bytes.size(), kMaxOutputBytes);
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < size) {
    const void* cr = std::memchr(data + read, '\r', size - read);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - data) : size;
    if (write != read) std::memmove(data + write, data + read, end - read);
    write += end - read;
    read = end;
    if (read == size) break;
    // A carriage return stays unless a line feed follows it.
    if (read + 1 >= size || data[read + 1] != '\n') data[write++] = '\r';
    ++read;
  }
  bytes.resize(write);
}

// The note's bytes in the device code page made into UTF-8 output with CR LF
// as LF, in place; every copy of the text on the way is wiped.
void MakeOutput(SecureBytes& bytes) {
  if (GetACP() != CP_UTF8) {
    std::u16string wide =
        ConvertToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string converted = ToUtf8(wide);
    WipeString(wide);
    bytes.assign(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size());
    WipeString(converted);
  }
  FoldCrLf(bytes);
}

// Reads a note's text (decrypting it); false after a report.
bool ReadNote(CliSession& session, const Target& target, const std::string& shown,
              SecureBytes& bytes) {
  std::unique_ptr<MemoNote> note = NoteFromURI(target.uri);
  if (!note) {
    FailWith(kMsgCantOpenMemo, GetLastError(), shown);
    return false;
  }
  if (!note->GetMemoBodyA(&session.Passwords(), bytes)) {
    FailWith(kMsgCantOpenMemo, GetLastError(), shown);
    return false;
  }
  return true;
}

}  // namespace

int RunList(CliSession& session) {
  Target folder = session.RootTarget();
  const auto& operands = session.Args().operands;
  if (!operands.empty() && !session.Resolve(operands[0], Want::kFolder, folder)) {
    return kExitFailed;
  }
  DirectoryList list;
  if (!list.Init(DirectoryList::kMakeURI | DirectoryList::kGetTitle, folder.uri.View()) ||
      !list.Load(folder.fullPath + u"*.*")) {
    return FailWith(kMsgCantOpenMemo, GetLastError(), OperandOr(session, 0, "."));
  }
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.IsFolder(i)) {
      out += "folder\t";
    } else {
      out += GetNoteType(list.GetFileName(i)) == kNoteTypeCrypted ? "encrypted\t" : "note\t";
    }
    out += QuoteName(list.GetTitle(i));
    out += '\t';
    out += QuoteName(list.GetURI(i));
    out += '\n';
  }
  if (!WriteOut(out)) return Fail(u"Can't write the listing");
  return kExitOk;
}

int RunCat(CliSession& session) {
  const std::string& operand = session.Args().operands[0];
  Target target;
  if (!session.Resolve(operand, Want::kNote, target)) return kExitFailed;
  SecureBytes bytes;
  if (!ReadNote(session, target, operand, bytes)) return kExitFailed;
  MakeOutput(bytes);
  const bool written =
      WriteOut(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) return Fail(u"Can't write the memo to standard output");
  return kExitOk;
}

int RunNew(CliSession& session) {
  Target folder = session.RootTarget();
  const auto& operands = session.Args().operands;
  if (!operands.empty() && !session.Resolve(operands[0], Want::kFolder, folder)) {
    return kExitFailed;
  }
  SecureText text;
  if (!ReadNoteText(text)) return kExitFailed;

  // Named as the program names a new note: from the headline, made unique
  // in the folder; then saved through the repository like any other save.
  PlainMemoNote note;
  std::u16string headline;
  if (!note.InitNewMemo(folder.relativePath, text.view(), headline)) {
    return FailWith(kMsgSaveFailed, GetLastError(), OperandOr(session, 0, "."));
  }
  NoteURI uri;
  if (!note.GetURI(uri)) return FailWith(kMsgSaveFailed, GetLastError(), "");
  NoteURI saved;
  if (!Repository::Instance().Update(uri, text.view(), saved, headline)) {
    return FailWith(kMsgSaveFailed, GetLastError(), ToUtf8(uri.View()));
  }
  WriteName(saved.View());
  return kExitOk;
}

int RunSave(CliSession& session) {
  const std::string& operand = session.Args().operands[0];
  Target target;
  if (!session.Resolve(operand, Want::kNote, target)) return kExitFailed;
  SecureBytes input;
  if (!ReadStandardInput(input)) return kExitFailed;

  // The program saves only a note it has opened. For an encrypted note that
  // proves the password: without this step a mistyped password (typed twice
  // the same) would silently re-encrypt the note under a new one. The note
  // as it is also tells its line ends.
  SecureBytes current;
  if (!ReadNote(session, target, operand, current)) return kExitFailed;
  {
    // "cat | save" without an edit: the note already holds this text, in
    // its own bytes, which the way through UTF-8 output may not give back
    // (mixed line ends, bytes that are not text).
    SecureBytes shown(current);
    MakeOutput(shown);
    if (shown.size() == input.size() &&
        std::equal(shown.data(), shown.data() + shown.size(), input.data())) {
      WriteName(target.uri.View());
      return kExitOk;
    }
  }
  bool lineFeeds = false;
  {
    std::u16string wide = ConvertToWide(
        std::string_view(reinterpret_cast<const char*>(current.data()), current.size()));
    lineFeeds = UsesLineFeeds(wide);
    WipeString(wide);
  }
  current.clear();
  SecureText text;
  if (!InputToNoteText(input, lineFeeds, text)) return kExitFailed;
  NoteURI saved;
  std::u16string headline;
  if (!Repository::Instance().Update(target.uri, text.view(), saved, headline)) {
    return FailWith(kMsgSaveFailed, GetLastError(), operand);
  }
  WriteName(saved.View());
  return kExitOk;
}
