#include "foundation/DirectoryScanner.h"

void DirectoryScanner::Init(std::u16string_view folderPath, DWORD flags) {
  while (!folderPath.empty() && folderPath.back() == u'\\') folderPath.remove_suffix(1);
  currentPath_.assign(folderPath);
  currentPath_.push_back(u'\\');
  flags_ = flags;
}

bool DirectoryScanner::Scan() {
  continue_ = 1;
  OnBegin();
  if (continue_) Walk();
  OnEnd();
  return continue_ != 0;
}

// One folder level: on entry and on return the current path is the folder's
// path ending with "\".
void DirectoryScanner::Walk() {
  const std::size_t folderLength = currentPath_.size();
  currentPath_.append(u"*.*");
  WIN32_FIND_DATAW entry;
  HFIND find = FindFirstFileW(currentPath_, &entry);
  currentPath_.resize(folderLength);
  if (find == nullptr) return;

  do {
    const std::u16string& name = entry.cFileName;
    if (name == u"." || name == u"..") continue;
    currentAttributes_ = entry.dwFileAttributes;
    // A link to a folder is listed without the folder attribute; the test of
    // both keeps a walk out of it whatever the listing says.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (flags_ & kSkipSubfolders) continue;
      currentPath_.resize(folderLength);
      currentPath_.append(name);
      currentPath_.push_back(u'\\');
      PreDirectory(name);
      // A stop in PreDirectory (say a folder that could not be made) must not
      // walk into the subfolder.
      if (continue_) Walk();
      PostDirectory(name);
    } else if (!(flags_ & kSkipFiles)) {
      currentPath_.resize(folderLength);
      currentPath_.append(name);
      OnFile(name);
    }
  } while (continue_ && FindNextFileW(find, &entry));

  FindClose(find);
  currentPath_.resize(folderLength);
}
