#include "foundation/FolderOps.h"

#include <string>

#include "foundation/CopyFolderScanner.h"
#include "foundation/DeleteFolderScanner.h"
#include "foundation/RepositoryErrors.h"

namespace {

std::u16string_view WithoutTrailingBackslashes(std::u16string_view path) {
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  return path;
}

// The last segment of a folder path and the part before it (with its "\").
std::u16string_view LastSegment(std::u16string_view folder) {
  std::size_t slash = folder.rfind(u'\\');
  return slash == std::u16string_view::npos ? folder : folder.substr(slash + 1);
}

}  // namespace

bool DeleteFolder(std::u16string_view folderFullPath) {
  // A folder path that is itself a link: the link goes, not what it points to.
  std::u16string_view folder = WithoutTrailingBackslashes(folderFullPath);
  DWORD attributes = GetFileAttributesW(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (DeleteFileW(folder)) return true;
    SetLastError(kErrorRemoveFileFailed);
    return false;
  }
  DeleteFolderScanner scanner;
  scanner.Init(folderFullPath, 0);
  return scanner.Scan();
}

bool CopyFolder(std::u16string_view sourceFullPath, std::u16string_view destinationPath) {
  // A source that is not there would list nothing and "succeed" with an
  // empty copy; refuse it before the target folder is made.
  DWORD attributes = GetFileAttributesW(WithoutTrailingBackslashes(sourceFullPath));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  CopyFolderScanner scanner;
  scanner.Init(sourceFullPath, 0);
  scanner.SetDestination(destinationPath);
  return scanner.Scan();
}

bool MoveFolder(std::u16string_view folderFullPath, std::u16string_view destinationFolder) {
  std::u16string_view folder = WithoutTrailingBackslashes(folderFullPath);
  std::u16string target(destinationFolder);
  if (target.empty() || target.back() != u'\\') target.push_back(u'\\');
  target.append(LastSegment(folder));
  return MoveFileW(folder, target);
}

bool RenameFolder(std::u16string_view folderFullPath, std::u16string_view newName) {
  if (newName.empty()) {
    SetLastError(ERROR_NO_DATA);
    return false;
  }
  // The name is taken as typed, but a separator or a dot name would turn the
  // rename into a move to another folder.
  if (newName.find_first_of(u"\\/") != std::u16string_view::npos || newName == u"." ||
      newName == u"..") {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::u16string_view folder = WithoutTrailingBackslashes(folderFullPath);
  std::u16string target(folder.substr(0, folder.size() - LastSegment(folder).size()));
  target.append(newName);
  return MoveFileW(folder, target);
}
