#include "foundation/DeleteFolderScanner.h"

#include "foundation/NoteType.h"
#include "foundation/RepositoryErrors.h"

void DeleteFolderScanner::Fail(DWORD error) {
  failedPath_ = currentPath_;
  Stop();
  SetLastError(error);
}

void DeleteFolderScanner::RemoveCurrentFolder() {
  // The current path is the folder's path with its final "\".
  std::u16string_view folder(currentPath_);
  if (!folder.empty()) folder.remove_suffix(1);
  if (!RemoveDirectoryW(folder)) Fail(kErrorRemoveDirectoryFailed);
}

// The folders are removed on the way back up, once they are empty. After a
// stop they are not empty, and trying would replace the error that says why
// the walk stopped.
void DeleteFolderScanner::PostDirectory(std::u16string_view) {
  if (IsContinuing()) RemoveCurrentFolder();
}

void DeleteFolderScanner::OnEnd() {
  if (IsContinuing()) RemoveCurrentFolder();
}

void DeleteFolderScanner::OnFile(std::u16string_view name) {
  // A symbolic link holds no text of its own: it is removed as a link, and
  // what it points to (a folder outside the root, the folder above) is never
  // entered or touched.
  if (CurrentIsLink()) {
    if (!DeleteFileW(currentPath_)) Fail(kErrorRemoveFileFailed);
    return;
  }
  if (GetNoteType(name) == kNoteTypeNone) {
    Fail(kErrorForeignFile);
    return;
  }
  if (!DeleteFileW(currentPath_)) Fail(kErrorRemoveFileFailed);
}
