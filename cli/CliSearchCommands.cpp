// grep and vfolder: filter chains run over the note tree, as the program's
// virtual folders run them.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliSession.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/SearchErrors.h"
#include "settings/MessageTable.h"
#include "store/MemoNote.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFPatternFilter.h"

namespace {

// grep's exit statuses, as grep's own: something listed, nothing listed, an
// error (also when notes were listed besides it).
constexpr int kGrepMatched = 0;
constexpr int kGrepNothing = 1;
constexpr int kGrepError = 2;

// A message of the table as the start of a line that goes on after it.
std::u16string Sentence(int number) {
  std::u16string text(Msg(number));
  if (!text.empty() && text.back() == u'.') text.pop_back();
  return text;
}

// Reports a run that failed; a pattern given up on is named as the cause.
void ReportRunFailure(DWORD code, const std::string& subject) {
  if (code == kErrorPatternTooComplex) {
    Fail(Sentence(kMsgPatternTooComplex) + u": " + FromUtf8(subject));
  } else {
    FailWith(kMsgSearchFailed, code, subject);
  }
}

// How the notes a chain lists are written: their locations or their host
// file paths (for xargs and editors), each ended by LF or, with --null, by
// NUL (a file name may hold a line feed).
struct OutputForm {
  bool paths = false;
  bool null = false;
};

// Writes the notes a chain lists, one a line, as each arrives, in the
// chain's order: on a terminal at once, elsewhere in blocks (as the C
// library buffers a pipe or a file), so a long result is never held whole.
class ResultWriter {
 public:
  explicit ResultWriter(OutputForm form) : form_(form), atOnce_(isatty(STDOUT_FILENO) == 1) {}

  // Adds the note's line; false (ERROR_WRITE_FAULT) once the output failed.
  bool Add(const MemoNote& note) {
    std::u16string name;
    if (form_.paths) {
      // The root and a note path from a source folder given with a leading
      // "\" meet in a doubled separator; the host path shows one.
      name = note.GetFullPath();
      for (std::size_t at = name.find(u"\\\\"); at != std::u16string::npos;
           at = name.find(u"\\\\", at)) {
        name.erase(at, 1);
      }
    } else {
      NoteURI uri;
      if (!note.GetURI(uri)) return true;
      name = uri.View();
    }
    if (form_.null) {
      // Ended by NUL, a name needs no quoting: its bytes go out as they are.
      out_ += form_.paths ? ToHostPath(name) : ToUtf8(name);
      out_ += '\0';
    } else {
      if (form_.paths) std::replace(name.begin(), name.end(), u'\\', u'/');
      out_ += QuoteName(name);
      out_ += '\n';
    }
    ++count_;
    if ((atOnce_ || out_.size() >= kBlock) && !Flush()) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    return true;
  }
  // Writes what is buffered; false once the output failed.
  bool Flush() {
    if (!failed_ && !out_.empty() && !WriteOut(out_)) failed_ = true;
    out_.clear();
    return !failed_;
  }
  std::size_t Count() const { return count_; }
  bool Failed() const { return failed_; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  OutputForm form_;
  bool atOnce_;
  bool failed_ = false;
  std::string out_;
  std::size_t count_ = 0;
};

// Runs a chain whose head is a source and writes its notes, one a line, as
// the chain gives them. False after a report; `listed` counts the notes
// written. A run that fails half-way has written the notes it gave before
// the failure (as grep has printed the files it found before an error);
// the failure is reported after them.
bool RunChain(VFStream& head, VFCollector& collector, const std::string& subject,
              OutputForm form = {}, std::size_t* listed = nullptr) {
  auto& source = static_cast<VFFolderSource&>(head);
  ResultWriter writer(form);
  collector.SetConsumer(
      [&writer](VFNoteItem& item) { return !item.note || writer.Add(*item.note); });
  const bool ran = head.Reset() && source.Run() && head.Finish();
  const DWORD code = GetLastError();
  collector.SetConsumer(nullptr);
  collector.Clear();
  writer.Flush();
  if (listed) *listed = writer.Count();
  if (writer.Failed()) {
    Fail(u"Can't write the result");
    return false;
  }
  if (!ran) {
    ReportRunFailure(code, subject);
    return false;
  }
  return true;
}

// The location of a note as the result lines give it.
std::string Location(const MemoNote& note) {
  NoteURI uri;
  if (note.GetURI(uri)) return ToUtf8(uri.View());
  return ToUtf8(note.GetMemoPath());
}

// Collects the definitions the manager delivers.
class DefinitionList : public VFDefinitionSink {
 public:
  struct Entry {
    std::u16string name;
    VFChainPtr head;
    VFCollector* collector;
  };
  bool OnDefinition(std::u16string_view name, bool, VFChainPtr head,
                    VFCollector* collector) override {
    entries.push_back({std::u16string(name), std::move(head), collector});
    return true;
  }
  std::vector<Entry> entries;
};

// "src \Work (encrypted too) | Find: meeting | Sort: ..." for the listing.
std::u16string DescribeChain(const VFStream& head) {
  const auto& source = static_cast<const VFFolderSource&>(head);
  std::u16string text = u"src ";
  text += source.GetFolder().empty() ? u"\\" : source.GetFolder();
  if (source.IsIncludeEncrypted()) text += u" (encrypted too)";
  for (const VFStream* stage = head.GetNext(); stage; stage = stage->GetNext()) {
    const char16_t* kind = stage->KindLabel();
    if (!kind) continue;  // the collector
    text += u" | ";
    text += kind;
    std::u16string condition;
    if (stage->ConditionLabel(condition)) {
      text += u": ";
      text += condition;
    }
    // The pattern stage's flags, by their names in "vfolder.xml"; the other
    // stages' settings are all in their condition texts.
    if (const auto* pattern = dynamic_cast<const VFPatternFilter*>(stage)) {
      std::u16string flags;
      if (pattern->IsCaseSensitive()) flags += u" casesensitive";
      if (pattern->IsFileNameOnly()) flags += u" filenameonly";
      if (pattern->IsInvert()) flags += u" not";
      if (!flags.empty()) text += u" [" + flags.substr(1) + u"]";
    }
  }
  return text;
}

}  // namespace

int RunGrep(CliSession& session) {
  const Invocation& args = session.Args();
  const std::u16string pattern = FromUtf8(args.operands[0]);
  Target folder = session.RootTarget();
  if (args.operands.size() > 1 && !session.Resolve(args.operands[1], Want::kFolder, folder)) {
    return kGrepError;
  }
  const bool caseSensitive = !args.ignoreCase;

  // --save: the definitions already in the file, checked before the search
  // runs, so that a name in use is refused without a half-done result.
  VFManager manager;
  DefinitionList kept;
  std::u16string saveName;
  if (args.saveAs) {
    saveName = FromUtf8(*args.saveAs);
    if (!manager.Init(&session.Passwords())) {
      FailWith(21, GetLastError(), "");
      return kGrepError;
    }
    if (!manager.Enumerate(kept)) {
      FailWith(kMsgCreateVFolderFailed, GetLastError(), ToUtf8(manager.FilePath()));
      return kGrepError;
    }
    for (const auto& entry : kept.entries) {
      // The file may hold two of a name, but only the first could be run by
      // name, so a second is not made here.
      if (entry.name == saveName) {
        Fail(u"A virtual folder of this name exists: " + saveName);
        return kGrepError;
      }
    }
  }

  // Compiled once on its own for the library's message: the stage only
  // tells that the pattern was refused.
  {
    SearchEngine probe;
    std::string error;
    probe.Init(false, false, nullptr);
    if (!probe.Prepare(pattern, caseSensitive, error)) {
      std::u16string text(Msg(kMsgPatternFailed));
      text += u": ";
      text += ConvertToWide(error);
      Fail(text);
      return kGrepError;
    }
  }

  auto* source = new VFFolderSource;
  VFChainPtr head(source);
  auto* filter = new VFPatternFilter;
  auto* collector = new VFCollector;
  source->SetNext(filter);
  filter->SetNext(collector);
  if (!source->Init(folder.relativePath, args.encrypted) || !collector->Init() ||
      !filter->Init(pattern, caseSensitive, args.encrypted, args.fileName, args.invert,
                    &session.Passwords())) {
    FailWith(kMsgCreateVFolderFailed, GetLastError(), args.operands[0]);
    return kGrepError;
  }
  // As grep does with a file it cannot read: the note is reported with its
  // location and the search goes on; the exit status tells of it.
  bool skipped = false;
  filter->SetUnsearchableHandler([&skipped](const MemoNote& note, DWORD code) {
    skipped = true;
    if (code == kErrorPatternTooComplex) {
      Fail(Sentence(kMsgPatternTooComplex) + u": " + FromUtf8(Location(note)));
    } else {
      FailWith(kMsgCantOpenMemo, code, Location(note));
    }
    return true;
  });
  std::size_t listed = 0;
  if (!RunChain(*head, *collector, args.operands[0], {args.paths, args.null}, &listed) ||
      skipped) {
    return kGrepError;
  }
  const int status = listed ? kGrepMatched : kGrepNothing;
  if (!args.saveAs) return status;

  // Kept as the program keeps a quick filter the user saves: the file's
  // definitions in their order, then the new one.
  std::vector<VFDefinition> all;
  for (auto& entry : kept.entries) {
    all.push_back({std::move(entry.name), true, std::move(entry.head), entry.collector});
  }
  all.push_back({saveName, true, std::move(head), collector});
  if (!manager.SaveAll(all)) {
    FailWith(kMsgCreateVFolderFailed, GetLastError(), ToUtf8(manager.FilePath()));
    return kGrepError;
  }
  return status;
}

int RunVFolder(CliSession& session) {
  const Invocation& args = session.Args();
  VFManager manager;
  if (!manager.Init(&session.Passwords())) return FailWith(kMsgNotEnoughMemory, GetLastError(), "");
  DefinitionList list;
  if (!manager.Enumerate(list)) {
    return FailWith(kMsgCreateVFolderFailed, GetLastError(), ToUtf8(manager.FilePath()));
  }

  if (args.operands.empty()) {
    std::string out;
    for (const auto& entry : list.entries) {
      out += QuoteName(entry.name);
      out += '\t';
      out += QuoteName(DescribeChain(*entry.head));
      out += '\n';
    }
    if (!WriteOut(out)) return Fail(u"Can't write the listing");
    return kExitOk;
  }

  const std::u16string name = FromUtf8(args.operands[0]);
  for (auto& entry : list.entries) {
    // Names are not unique; the first definition of a name is the one run.
    if (entry.name != name) continue;
    return RunChain(*entry.head, *entry.collector, args.operands[0]) ? kExitOk : kExitFailed;
  }
  return Fail(u"No such virtual folder: " + name);
}
