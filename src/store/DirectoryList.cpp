#include "store/DirectoryList.h"

#include <algorithm>

#include "foundation/NoteType.h"
#include "foundation/Strings.h"
#include "store/NoteURI.h"
#include "store/Repository.h"

bool DirectoryList::Init(DWORD flags, std::u16string_view prefix) {
  makeUri_ = (flags & kMakeURI) != 0;
  getTitle_ = (flags & kGetTitle) != 0;
  prefix_.assign(prefix);
  Free();
  return true;
}

void DirectoryList::Free() {
  entries_.clear();
  entries_.shrink_to_fit();
  pool_.clear();
  pool_.shrink_to_fit();
}

bool DirectoryList::AddText(std::u16string_view text, std::uint32_t& offset) {
  offset = static_cast<std::uint32_t>(pool_.size());
  pool_ += text;
  pool_ += u'\0';
  return true;
}

std::u16string_view DirectoryList::PoolText(std::uint32_t offset) const {
  return std::u16string_view(pool_.c_str() + offset);
}

bool DirectoryList::Load(std::u16string_view pattern) {
  entries_.clear();
  pool_.clear();
  WIN32_FIND_DATAW data;
  HFIND find = FindFirstFileW(pattern, &data);
  // A missing folder lists nothing.
  if (!find) return true;

  bool ok = true;
  do {
    const std::u16string& name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folder) {
      int type = GetNoteType(name);
      if (type != kNoteTypePlain && type != kNoteTypeCrypted) continue;
    }
    Entry entry{0, 0, 0, folder ? 1u : 0u};
    if (makeUri_ || getTitle_) {
      std::u16string location = prefix_ + name;
      if (folder) location += u'/';
      AddText(location, entry.uri);
      if (getTitle_) {
        NoteURI uri;
        std::u16string title;
        if (!uri.Init(location) || !Repository::Instance().GetHeadline(uri, title)) {
          ok = false;
          break;
        }
        AddText(title, entry.title);
      }
    }
    AddText(name, entry.name);
    entries_.push_back(entry);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  if (!ok) return false;

  // Folders first, then notes; each group by name without regard to case.
  // The title never takes part.
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder > b.folder;
    return WcsICmp(PoolText(a.name), PoolText(b.name)) < 0;
  });
  return true;
}

std::u16string_view DirectoryList::GetFileName(int index) const {
  return PoolText(entries_[static_cast<std::size_t>(index)].name);
}

std::u16string_view DirectoryList::GetURI(int index) const {
  if (!makeUri_ && !getTitle_) return {};
  return PoolText(entries_[static_cast<std::size_t>(index)].uri);
}

std::u16string_view DirectoryList::GetTitle(int index) const {
  if (!getTitle_) return {};
  return PoolText(entries_[static_cast<std::size_t>(index)].title);
}

bool DirectoryList::IsFolder(int index) const {
  return entries_[static_cast<std::size_t>(index)].folder != 0;
}
