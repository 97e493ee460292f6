#include "vfolder/VFManager.h"

#include <cerrno>
#include <cstdio>

#include "foundation/DiskFile.h"
#include "foundation/Strings.h"
#include "platform/ProgramFiles.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFXmlWriter.h"
#include "vfolder/VFolderFileReader.h"

namespace {

constexpr std::u16string_view kHeader =
    u"<?xml version='1.0' encoding='UTF-16'?>\n"
    u"<!DOCTYPE folders SYSTEM \"NERLO_vfolder.dtd\">\n"
    u"<folders>\n";

// Takes the chains and drops them: used to find out whether a file reads to
// its end.
class DiscardingSink : public VFDefinitionSink {
 public:
  bool OnDefinition(std::u16string_view, bool, VFChainPtr, VFCollector*) override { return true; }
};

// Renames `from` over `to` in one step: the old file is replaced, never
// first deleted, so a failure leaves one of the two complete files.
bool ReplaceFileWith(std::u16string_view from, std::u16string_view to) {
  const std::string hostFrom = ToHostPath(from);
  const std::string hostTo = ToHostPath(to);
  if (std::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return false;
  }
  return true;
}

bool WriteDefinition(DiskFile& file, const VFDefinition& definition) {
  if (!definition.name || !definition.head) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return WriteXmlPieces(file, {u"<vfolder "}) &&
         WriteXmlAttribute(file, u"name=", *definition.name) && WriteXmlPieces(file, {u">\n"}) &&
         definition.head->WriteStartTag(file) && definition.head->WriteEndTag(file) &&
         WriteXmlPieces(file, {u"</vfolder>\n"});
}

}  // namespace

VFManager::~VFManager() = default;

bool VFManager::Init(PasswordManager* passwordManager) {
  counter_ = 0;
  definitions_.clear();
  definitions_.reserve(8);
  passwordManager_ = passwordManager;
  return true;
}

std::u16string VFManager::FilePath() const {
  if (!filePath_.empty()) return filePath_;
  return VFolderFilePath();
}

std::u16string VFManager::NextName() {
  ++counter_;
  return FormatW(u"%s%03d", {Msg(kMsgGrepResult), static_cast<long long>(counter_)});
}

VFChainPtr VFManager::MakeSearchChain(std::u16string_view folder,
                                      std::span<const std::u16string> patterns,
                                      bool caseSensitive, bool includeEncrypted,
                                      bool fileNameOnly, bool invert,
                                      PasswordManager* passwordManager, VFCollector*& collector) {
  collector = nullptr;
  if (patterns.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto* source = new VFFolderSource;
  VFChainPtr head(source);
  source->Init(std::u16string(folder), includeEncrypted);
  // Each stage joins the chain as soon as it is made, so that a failure
  // further on destroys everything made so far with the head.
  VFStream* tail = source;
  for (const std::u16string& pattern : patterns) {
    auto filter = std::make_unique<VFPatternFilter>();
    if (!filter->Init(pattern, caseSensitive, includeEncrypted, fileNameOnly, invert,
                      passwordManager)) {
      return nullptr;
    }
    tail->SetNext(filter.get());
    tail = filter.release();
  }
  auto* last = new VFCollector;
  last->Init();
  tail->SetNext(last);
  collector = last;
  return head;
}

VFDefinition* VFManager::CreateFromSearch(std::u16string_view folder, std::u16string_view pattern,
                                          bool caseSensitive, bool includeEncrypted,
                                          bool fileNameOnly, bool invert) {
  const std::u16string patterns[] = {std::u16string(pattern)};
  VFCollector* collector = nullptr;
  VFChainPtr head = MakeSearchChain(folder, patterns, caseSensitive, includeEncrypted,
                                    fileNameOnly, invert, passwordManager_, collector);
  if (!head) return nullptr;

  // Named only now, so the counter advances only for a chain that was built.
  VFDefinition definition;
  definition.name = NextName();
  definition.saved = false;
  definition.head = std::move(head);
  definition.collector = collector;
  definitions_.push_back(std::move(definition));
  return &definitions_.back();
}

bool VFManager::DeliverOne(const VFDefinition& definition, VFDefinitionSink& sink) {
  bool accepted = true;
  return Deliver(definition, sink, accepted);
}

bool VFManager::Deliver(const VFDefinition& definition, VFDefinitionSink& sink, bool& accepted) {
  if (!definition.head) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  VFCollector* collector = nullptr;
  VFChainPtr copy = definition.head->Duplicate(collector);
  if (!copy) return false;
  accepted = sink.OnDefinition(definition.name ? std::u16string_view(*definition.name) : u"",
                               definition.saved, std::move(copy), collector);
  return true;
}

bool VFManager::Enumerate(VFDefinitionSink& sink) {
  // A missing or malformed file just delivers fewer definitions.
  VFolderFileReader reader(passwordManager_);
  (void)reader.Load(FilePath(), sink);
  for (const VFDefinition& definition : definitions_) {
    bool accepted = true;
    if (!Deliver(definition, sink, accepted)) return false;
    if (!accepted) break;
  }
  return true;
}

bool VFManager::SaveAll(std::span<VFDefinition> definitions) {
  const std::u16string path = FilePath();
  const std::u16string tempPath = path + u".tmp";
  // The user's configuration folder is made on the first save.
  if (!CreateParentFolders(path)) return false;
  DiskFile file;
  if (!file.Open(tempPath, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS)) return false;
  // A failed write leaves no half-written temporary file behind.
  struct TempRemover {
    DiskFile& file;
    const std::u16string& path;
    bool armed = true;
    ~TempRemover() {
      if (!armed) return;
      const DWORD error = GetLastError();
      file.Close();
      (void)DeleteFileW(path);  // tidying only: `error` is what the caller reports
      SetLastError(error);
    }
  } remover{file, tempPath};
  if (!WriteXmlPieces(file, {kHeader})) return false;

  definitions_.clear();
  for (VFDefinition& definition : definitions) {
    if (definition.saved) {
      if (!WriteDefinition(file, definition)) return false;
    } else {
      // Moved into the list: the caller's record is left empty, so that
      // destroying it later frees nothing.
      definitions_.push_back(std::move(definition));
      definition.name.reset();
      definition.head.reset();
      definition.collector = nullptr;
    }
  }
  if (!WriteXmlPieces(file, {u"</folders>\n"})) return false;
  if (!FlushFileBuffers(file.handle())) return false;
  file.Close();
  remover.armed = false;

  // The definitions after a fault in the old file never reached the caller,
  // so writing the new file would drop them without a word: keep the old
  // file beside it first. Without that copy the old file is not replaced.
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
    VFolderFileReader reader(passwordManager_);
    DiscardingSink discard;
    const bool read = reader.Load(path, discard);
    if (!read || !reader.CompletedToEnd()) {
      if (!CopyFileW(path, path + u".bak", false)) return false;
    }
  }
  return ReplaceFileWith(tempPath, path);
}
