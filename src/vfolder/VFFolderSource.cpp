#include "vfolder/VFFolderSource.h"

#include "foundation/NoteType.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFXmlWriter.h"

namespace {

std::u16string& RootOverride() {
  static std::u16string root;
  return root;
}

// The walk of one source run. It lists each folder with FindFirstFileW and
// descends into a subfolder where the listing meets it, like the recursive
// folder walker, but keeps each entry's find data: the times and the size
// an item needs come with the listing, so no second lookup per note is
// made (a lookup by name would list the whole folder again on this
// platform, and would match names without regard to case).
class SourceWalk {
 public:
  SourceWalk(VFStream& next, std::size_t rootLength, bool includeEncrypted)
      : next_(next), rootLength_(rootLength), includeEncrypted_(includeEncrypted) {}

  // False when the run fails; `path` is the folder's full path ending with
  // "\".
  bool Walk(std::u16string& path) {
    const std::size_t folderLength = path.size();
    path += u"*.*";
    WIN32_FIND_DATAW entry;
    HFIND find = FindFirstFileW(path, &entry);
    path.resize(folderLength);
    if (!find) return true;  // a missing folder lists nothing
    bool ok = true;
    do {
      const std::u16string& name = entry.cFileName;
      if (name == u"." || name == u"..") continue;
      path.resize(folderLength);
      path += name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        path += u'\\';
        ok = Walk(path);
      } else {
        ok = Visit(path, entry);
      }
    } while (ok && FindNextFileW(find, &entry));
    FindClose(find);
    path.resize(folderLength);
    return ok;
  }

 private:
  bool Visit(const std::u16string& fullPath, const WIN32_FIND_DATAW& entry) {
    const std::u16string& name = entry.cFileName;
    const int type = GetNoteType(name);
    if (type == kNoteTypeNone || type == kNoteTypeViewState) return true;
    if (type == kNoteTypeCrypted && !includeEncrypted_) return true;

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
    item->title = name;
    CutExtension(item->title);
    item->lastWriteTime = entry.ftLastWriteTime;
    item->creationTime = entry.ftCreationTime;
    item->size = entry.nFileSize;
    return next_.Accept(item);  // a refused item is destroyed here
  }

  VFStream& next_;
  std::size_t rootLength_;
  bool includeEncrypted_;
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

bool VFFolderSource::Run() {
  if (!next_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const std::u16string root = RootFolder();
  std::u16string path = root;
  if (folder_.empty() || folder_.front() != u'\\') path += u'\\';
  path += folder_;
  StripTrailingBackslashes(path);
  path += u'\\';
  SourceWalk walk(*next_, root.size(), includeEncrypted_);
  return walk.Walk(path);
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
