// grep and vfolder: filter chains run over the note tree, as the program's
// virtual folders run them.
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliSession.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "settings/MessageTable.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFPatternFilter.h"

namespace {

constexpr int kMsgSearchFailed = 80;         // "Search failed(%d)."
constexpr int kMsgCreateVFolderFailed = 83;  // "Create virtual folder failed."
constexpr int kMsgPatternFailed = 110;       // "Generate pattern failed"

// Runs a chain whose head is a source and writes the collected notes'
// locations, one a line. False after a report.
bool RunChain(VFStream& head, VFCollector& collector, const std::string& subject) {
  auto& source = static_cast<VFFolderSource&>(head);
  if (!head.Reset() || !source.Run() || !head.Finish()) {
    const DWORD code = GetLastError();
    collector.Clear();
    FailWith(kMsgSearchFailed, code, subject);
    return false;
  }
  std::u16string out;
  for (const VFNoteItemPtr& item : collector.Items()) {
    NoteURI uri;
    if (!item->note || !item->note->GetURI(uri)) continue;
    out += uri.View();
    out += u'\n';
  }
  collector.Clear();
  if (!WriteOut(ToUtf8(out))) {
    Fail(u"Can't write the result");
    return false;
  }
  return true;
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
  }
  return text;
}

}  // namespace

int RunGrep(CliSession& session) {
  const Invocation& args = session.Args();
  const std::u16string pattern = FromUtf8(args.operands[0]);
  Target folder = session.RootTarget();
  if (args.operands.size() > 1 && !session.Resolve(args.operands[1], Want::kFolder, folder)) {
    return kExitFailed;
  }
  const bool caseSensitive = !args.ignoreCase;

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
      return kExitUsage;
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
    return FailWith(kMsgCreateVFolderFailed, GetLastError(), args.operands[0]);
  }
  return RunChain(*head, *collector, args.operands[0]) ? kExitOk : kExitFailed;
}

int RunVFolder(CliSession& session) {
  const Invocation& args = session.Args();
  VFManager manager;
  if (!manager.Init(&session.Passwords())) return FailWith(21, GetLastError(), "");
  DefinitionList list;
  if (!manager.Enumerate(list)) {
    return FailWith(kMsgCreateVFolderFailed, GetLastError(), ToUtf8(manager.FilePath()));
  }

  if (args.operands.empty()) {
    std::u16string out;
    for (const auto& entry : list.entries) {
      out += entry.name;
      out += u'\t';
      out += DescribeChain(*entry.head);
      out += u'\n';
    }
    if (!WriteOut(ToUtf8(out))) return Fail(u"Can't write the listing");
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
