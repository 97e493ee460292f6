/*
 * Turns the XML definition file into filter chains and hands each finished one to a sink. Load
 * reads the whole file into memory, and LoadBytes gives it to expat in one buffer. The expat
 * callbacks drive a ReaderState, which keeps a stack of the open elements. Attributes are read at
 * the start tag, but a stage is made at the end tag, when the chain built by its children is
 * complete and the stage can be linked behind it. Chains thus grow from the innermost source
 * outwards, until the enclosing vfolder adds the collector.
 */
#include "vfolder/VFolderFileReader.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DiskFile.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "vfolder/VFAgeFilter.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFCountLimit.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFSorter.h"

namespace {

// kDocument has no element name; it marks the entry at the bottom of the stack, the parent of the
// root element.
enum class ElementKind {
  kDocument = 1,
  kFolders,
  kVFolder,
  kGrep,
  kSrc,
  kTimestamp,
  kLimit,
  kSort
};

bool KindFromName(std::u16string_view name, ElementKind& kind) {
  static const struct {
    std::u16string_view name;
    ElementKind kind;
  } kNames[] = {
      {u"folders", ElementKind::kFolders},     {u"vfolder", ElementKind::kVFolder},
      {u"grep", ElementKind::kGrep},           {u"src", ElementKind::kSrc},
      {u"timestamp", ElementKind::kTimestamp}, {u"limit", ElementKind::kLimit},
      {u"sort", ElementKind::kSort},
  };
  for (const auto& entry : kNames) {
    if (EqualsNoCase(name, entry.name)) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

bool IsChainElement(ElementKind kind) {
  return kind == ElementKind::kGrep || kind == ElementKind::kSrc ||
         kind == ElementKind::kTimestamp || kind == ElementKind::kLimit ||
         kind == ElementKind::kSort;
}

// The root must be folders, and it holds only vfolder elements. A grep may stand in a vfolder, a
// sort or another grep, but not in a src or directly in folders.
bool IsAllowedParent(ElementKind child, ElementKind parent) {
  switch (child) {
    case ElementKind::kFolders:
      return parent == ElementKind::kDocument;
    case ElementKind::kVFolder:
      return parent == ElementKind::kFolders;
    default:
      // Filters enclose the chain before them; the source encloses nothing.
      return IsChainElement(child) && (parent == ElementKind::kVFolder ||
                                       (IsChainElement(parent) && parent != ElementKind::kSrc));
  }
}

// One open element with what its attributes said and the chain its children
// built.
struct TagHandler {
  explicit TagHandler(ElementKind k) : kind(k) {}
  ElementKind kind;
  // `head` owns the chain; `tail` only points at its last stage, where the next one is linked.
  VFChainPtr head;
  VFStream* tail = nullptr;

  bool hasText = false;  // name, folder or pattern was given
  std::u16string text;   // the name, folder or pattern
  bool flag1 = false;    // checkencrypt / casesensitive
  bool flag2 = false;    // filenameonly
  bool flag3 = false;    // not
  // -1 means not given, so a written value of -1 is refused as well.
  long number = -1;      // days or number
  bool newer = true;
  SortKind sortKind = kSortFileNameAsc;

  // Reads the attributes of the element; false marks an error.
  bool ParseAttributes(const XML_Char** attributes) {
    bool sortOk = false;
    bool sortBad = false;
    // expat gives names and values in turn, ended by a null name.
    for (const XML_Char** a = attributes; a && a[0]; a += 2) {
      const std::u16string name = FromUtf8(a[0]);
      const std::u16string value = FromUtf8(a[1]);
      auto is = [&name](std::u16string_view wanted) { return EqualsNoCase(name, wanted); };
      switch (kind) {
        case ElementKind::kVFolder:
          if (is(u"name")) hasText = true, text = value;
          break;
        case ElementKind::kSrc:
          if (is(u"folder")) hasText = true, text = value;
          if (is(u"checkencrypt")) flag1 = true;
          break;
        case ElementKind::kGrep:
          if (is(u"pattern")) hasText = true, text = value;
          // The flags count by presence, whatever their value; the pattern stage writes its flags
          // only when they are set.
          if (is(u"casesensitive")) flag1 = true;
          if (is(u"filenameonly")) flag2 = true;
          if (is(u"not")) flag3 = true;
          break;
        case ElementKind::kTimestamp:
          if (is(u"days")) number = WToL(value);
          // Presence alone counts; the later of the two wins.
          if (is(u"older")) newer = false;
          if (is(u"newer")) newer = true;
          break;
        case ElementKind::kLimit:
          if (is(u"number")) number = WToL(value);
          break;
        case ElementKind::kSort:
          if (is(u"func")) {
            if (SortKindFromKeyword(value, sortKind)) {
              sortOk = true;
            } else {
              sortBad = true;
            }
          }
          break;
        default:
          break;
      }
    }
    switch (kind) {
      case ElementKind::kVFolder:
      case ElementKind::kSrc:
      case ElementKind::kGrep:
        return hasText;
      case ElementKind::kTimestamp:
      case ElementKind::kLimit:
        return number != -1;
      case ElementKind::kSort:
        // Both flags matter when names differ only in case: with a good `func` and a bad `FUNC`
        // the element is an error.
        return sortOk && !sortBad;
      default:
        return true;
    }
  }
};

class ReaderState {
 public:
  ReaderState(VFDefinitionSink& sink, PasswordManager* passwordManager)
      : sink_(sink), passwordManager_(passwordManager) {
    // This entry is never popped, so stack_.back() is valid in every callback.
    stack_.push_back(std::make_unique<TagHandler>(ElementKind::kDocument));
  }

  bool error() const { return error_; }
  int started() const { return started_; }
  int delivered() const { return delivered_; }

  void StartElement(const XML_Char* rawName, const XML_Char** attributes) {
    // The first error ends all further building, though expat goes on parsing; definitions already
    // handed to the sink stay there.
    if (error_) return;
    ElementKind kind;
    if (!KindFromName(FromUtf8(rawName), kind) || !IsAllowedParent(kind, stack_.back()->kind)) {
      error_ = true;
      return;
    }
    if (kind == ElementKind::kVFolder) ++started_;
    stack_.push_back(std::make_unique<TagHandler>(kind));
    if (!stack_.back()->ParseAttributes(attributes)) error_ = true;
  }

  void EndElement() {
    if (error_ || stack_.size() < 2) return;
    // Popped first, so that the new top is the parent. A chain that End does not move on is
    // destroyed with the handler.
    std::unique_ptr<TagHandler> handler = std::move(stack_.back());
    stack_.pop_back();
    End(*handler, *stack_.back());
  }

 private:
  // Hands `stage` (already linked after the handler's tail, or the new
  // source) to the parent as the end of its chain.
  static void GiveToParent(TagHandler& handler, TagHandler& parent, VFStream* stage) {
    if (handler.head) {
      parent.head = std::move(handler.head);
    } else {
      // Only a source arrives without a chain. A second chain in the same parent replaces the
      // first, which is destroyed here.
      parent.head.reset(stage);
    }
    parent.tail = stage;
  }

  void LinkFilter(TagHandler& handler, TagHandler& parent, VFStream* stage) {
    // For a sort around a grep around a src, the grep is linked after the source and then the sort
    // after the grep, so items run source, grep, sort.
    handler.tail->SetNext(stage);
    GiveToParent(handler, parent, stage);
  }

  void End(TagHandler& handler, TagHandler& parent) {
    switch (handler.kind) {
      case ElementKind::kSrc: {
        // A folder that leaves the root makes no source, so its virtual
        // folder is left out like one whose stage cannot be made.
        if (!VFFolderSource::StaysInsideRoot(handler.text)) break;
        auto* source = new VFFolderSource;
        source->Init(handler.text, handler.flag1);
        GiveToParent(handler, parent, source);
        break;
      }
      case ElementKind::kGrep: {
        // Without a chain from its children the filter gives its parent nothing, so a failed inner
        // stage empties every level up to the vfolder, which is then not delivered. The filters
        // below do the same.
        if (!handler.head) break;
        // Read from the file, a pattern stage searches encrypted notes
        // whenever the source lets them through.
        auto stage = std::make_unique<VFPatternFilter>();
        if (!stage->Init(handler.text, handler.flag1, true, handler.flag2, handler.flag3,
                         passwordManager_)) {
          break;
        }
        // Released only once the pattern has compiled; a rejected stage is freed by its own
        // pointer.
        LinkFilter(handler, parent, stage.release());
        break;
      }
      case ElementKind::kTimestamp: {
        if (!handler.head) break;
        auto* stage = new VFAgeFilter;
        stage->Init(static_cast<std::uint32_t>(handler.number), handler.newer);
        LinkFilter(handler, parent, stage);
        break;
      }
      case ElementKind::kLimit: {
        if (!handler.head) break;
        auto* stage = new VFCountLimit;
        stage->Init(static_cast<std::uint32_t>(handler.number));
        LinkFilter(handler, parent, stage);
        break;
      }
      case ElementKind::kSort: {
        if (!handler.head) break;
        auto* stage = new VFSorter;
        stage->Init(handler.sortKind);
        LinkFilter(handler, parent, stage);
        break;
      }
      case ElementKind::kVFolder: {
        if (!handler.head) break;
        auto* collector = new VFCollector;
        collector->Init();
        // The chain owns the collector from here on; the pointer handed to the sink beside it only
        // points into that chain.
        handler.tail->SetNext(collector);
        ++delivered_;
        sink_.OnDefinition(handler.text, true, std::move(handler.head), collector);
        break;
      }
      default:
        break;
    }
  }

  VFDefinitionSink& sink_;
  PasswordManager* passwordManager_;
  std::vector<std::unique_ptr<TagHandler>> stack_;
  bool error_ = false;
  int started_ = 0;
  int delivered_ = 0;
};

void XMLCALL OnStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  static_cast<ReaderState*>(userData)->StartElement(name, attributes);
}

void XMLCALL OnEnd(void* userData, const XML_Char*) {
  static_cast<ReaderState*>(userData)->EndElement();
}

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

bool VFolderFileReader::Load(std::u16string_view path, VFDefinitionSink& sink) {
  // Cleared before the file is opened, so a failed load does not keep the answer of an earlier
  // one.
  completed_ = false;
  DiskFile file;
  if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return false;
  std::string bytes(file.GetSize(), '\0');
  DWORD total = 0;
  if (!file.ReadFully(bytes.data(), static_cast<DWORD>(bytes.size()), &total)) return false;
  bytes.resize(total);
  // The contents are in memory, so no file handle is open while the sink gets the definitions.
  file.Close();
  return LoadBytes(bytes, sink);
}

bool VFolderFileReader::LoadBytes(std::string_view bytes, VFDefinitionSink& sink) {
  completed_ = false;
  ReaderState state(sink, passwordManager_);
  // No encoding is named: the document's byte-order mark, its first bytes
  // (UTF-16 without a mark is told by "<" followed by a zero byte) and its
  // declaration decide. Names and values arrive as UTF-8 and are turned into
  // UTF-16 for the handlers.
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetUserData(parser.get(), &state);
  const int length = static_cast<int>(bytes.size());
  // Empty input still asks for one byte, so that a null buffer can only mean failure; the parse of
  // length 0 then fails as a document without a root.
  void* buffer = XML_GetBuffer(parser.get(), length > 0 ? length : 1);
  if (!buffer) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (length > 0) std::memcpy(buffer, bytes.data(), bytes.size());
  // XML_TRUE marks the last piece, so a document cut off in the middle is an error. The callbacks
  // run inside this call, so definitions closed before the fault have already reached the sink.
  if (XML_ParseBuffer(parser.get(), length, XML_TRUE) != XML_STATUS_OK) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // True is returned even when definitions were left out; completed_ tells the difference. With
  // three vfolders and one pattern that does not compile, 3 were started and 2 delivered, so it
  // stays false.
  completed_ = !state.error() && state.started() == state.delivered();
  return true;
}
