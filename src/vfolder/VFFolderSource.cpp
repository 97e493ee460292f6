#include "vfolder/VFFolderSource.h"

#include <new>
#include <vector>

#include "foundation/NoteType.h"
#include "foundation/Strings.h"
#include "platform/FolderEntries.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFXmlWriter.h"

namespace {

std::u16string& RootOverride() {
  static std::u16string root;
  return root;
}

// The walk of one source run. It lists each folder in the folder's own
// order and descends into a subfolder where the listing meets it, like the
// recursive folder walker. Entry kinds come with the listing; the times and
// the size are looked up (relative to the open folder) only when a later
// stage uses them.
class SourceWalk {
 public:
  SourceWalk(VFStream& next, std::size_t rootLength, bool includeEncrypted,
             const std::atomic<bool>* cancel)
      : next_(next),
        rootLength_(rootLength),
        includeEncrypted_(includeEncrypted),
        needFacts_(next.NeedsFileFacts()),
        cancel_(cancel) {}

  // False when the run fails; `path` is the folder's full path ending with
  // "\".
  bool Walk(std::u16string& path) {
    struct Found {
      std::u16string name;
      bool folder;
      FolderEntryFacts facts;
    };
    std::vector<Found> found;
    bool ok = true;
    DWORD error = ERROR_SUCCESS;
    const bool listed = ListFolderEntries(path, [&](const FolderEntry& entry) {
      const bool folder = entry.Kind() == FolderEntryKind::kFolder;
      if (!folder && !IsSourceNote(entry)) return true;
      Found item{std::u16string(entry.Name()), folder, {}};
      // A note that vanished since the listing is passed over, as the
      // listing itself would not have met it.
      if (!folder && needFacts_ && !entry.GetFacts(&item.facts)) return true;
      try {
        found.push_back(std::move(item));
      } catch (const std::bad_alloc&) {
        ok = false;
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
      }
      return true;
    });
    if (!listed) return true;  // a missing folder lists nothing
    if (!ok) {
      SetLastError(error);
      return false;
    }
    const std::size_t folderLength = path.size();
    for (Found& entry : found) {
      if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        SetLastError(ERROR_CANCELLED);
        ok = false;
        break;
      }
      path.resize(folderLength);
      path += entry.name;
      if (entry.folder) {
        path += u'\\';
        ok = Walk(path);
      } else {
        ok = Visit(path, entry.name, entry.facts);
      }
      if (!ok) break;
    }
    path.resize(folderLength);
    return ok;
  }

 private:
  bool IsSourceNote(const FolderEntry& entry) const {
    if (entry.Kind() != FolderEntryKind::kFile) return false;
    const int type = GetNoteType(entry.Name());
    if (type == kNoteTypeNone || type == kNoteTypeViewState) return false;
    return type != kNoteTypeCrypted || includeEncrypted_;
  }

  bool Visit(const std::u16string& fullPath, std::u16string& name, const FolderEntryFacts& facts) {
    // The location is the full path without the root folder's characters:
    // it begins with "\".
    std::unique_ptr<MemoNote> note;
    if (!MemoNoteFactory(u"", std::u16string_view(fullPath).substr(rootLength_), note)) {
      return false;
    }
    if (!note) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    auto item = std::make_unique<VFNoteItem>();
    item->note = std::move(note);
    item->title = std::move(name);
    CutExtension(item->title);
    item->lastWriteTime = facts.lastWriteTime;
    item->creationTime = facts.creationTime;
    item->size = facts.size;
    return next_.Accept(item);  // a refused item is destroyed here
  }

  VFStream& next_;
  std::size_t rootLength_;
  bool includeEncrypted_;
  bool needFacts_;
  const std::atomic<bool>* cancel_;
};

}  // namespace

void VFFolderSource::SetRootFolderForTesting(std::u16string root) {
  StripTrailingBackslashes(root);
  RootOverride() = std::move(root);
}

std::u16string VFFolderSource::RootFolder() {
  std::u16string root = RootOverride().empty() ? Property::Instance().topDir : RootOverride();
  StripTrailingBackslashes(root);
  return root;
}

bool VFFolderSource::Init(std::u16string folder, bool includeEncrypted) {
  folder_ = std::move(folder);
  includeEncrypted_ = includeEncrypted;
  return true;
}

bool VFFolderSource::SetFolder(std::u16string_view folder) {
  folder_.assign(folder);
  return true;
}

bool VFFolderSource::StaysInsideRoot(std::u16string_view folder) {
  // A host path ("/home/ann/x") names a place outside the tree; the
  // program's own form of the root-relative folder begins with "\".
  if (folder.starts_with(u"/")) return false;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = folder.size();
    if (folder.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

bool VFFolderSource::Run() {
  if (!next_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Also the last guard for a chain built elsewhere: no walk outside the
  // root, so no note there is listed, opened or saved through the folder.
  if (!StaysInsideRoot(folder_)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const std::u16string root = RootFolder();
  std::u16string path = root;
  if (folder_.empty() || folder_.front() != u'\\') path += u'\\';
  path += folder_;
  StripTrailingBackslashes(path);
  path += u'\\';
  SourceWalk walk(*next_, root.size(), includeEncrypted_, cancel_);
  return walk.Walk(path);
}

void VFFolderSource::SetCancelFlag(const std::atomic<bool>* cancel) {
  cancel_ = cancel;
  for (VFStream* stage = next_; stage; stage = stage->GetNext()) {
    if (auto* pattern = dynamic_cast<VFPatternFilter*>(stage)) pattern->SetCancelFlag(cancel);
  }
}

bool VFFolderSource::Accept(VFNoteItemPtr&) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

VFChainPtr VFFolderSource::Duplicate(VFCollector*& collector) const {
  auto* stage = new VFFolderSource;
  VFChainPtr copy(stage);
  stage->folder_ = folder_;
  stage->includeEncrypted_ = includeEncrypted_;
  if (!DuplicateDownstream(*copy, collector)) return nullptr;
  return copy;
}

bool VFFolderSource::WriteStartTag(DiskFile& file) const {
  if (next_ && !next_->WriteStartTag(file)) return false;
  return WriteXmlPieces(file, {u"<src "}) && WriteXmlAttribute(file, u"folder=", folder_) &&
         WriteXmlPieces(file, {includeEncrypted_ ? u" checkencrypt='True'" : u"", u"/>\n"});
}

bool VFFolderSource::WriteEndTag(DiskFile& file) const {
  return next_ ? next_->WriteEndTag(file) : true;
}

bool VFFolderSource::ConditionLabel(std::u16string&) const { return false; }

bool VFFolderSource::EditSettings(void*) { return false; }
