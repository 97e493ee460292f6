#include "foundation/CopyFolderScanner.h"

void CopyFolderScanner::SetDestination(std::u16string_view destinationPath) {
  destination_.assign(destinationPath);
  if (destination_.empty() || destination_.back() != u'\\') destination_.push_back(u'\\');
}

// Creating the top folder fails when it exists already, so a copy never
// mixes into a folder that is there.
void CopyFolderScanner::OnBegin() {
  std::u16string_view folder(destination_);
  folder.remove_suffix(1);
  if (!CreateDirectoryW(folder)) Stop();
}

void CopyFolderScanner::PreDirectory(std::u16string_view name) {
  destination_.append(name);
  if (!CreateDirectoryW(destination_)) Stop();
  // Appended also after a failure, so that PostDirectory cuts the same text.
  destination_.push_back(u'\\');
}

void CopyFolderScanner::PostDirectory(std::u16string_view name) {
  destination_.resize(destination_.size() - name.size() - 1);
}

void CopyFolderScanner::OnFile(std::u16string_view name) {
  destination_.append(name);
  // A link is copied as a link: following it would copy a folder or file
  // from outside the tree (or the tree itself, for a link to a folder above).
  if (!CopyFileExW(currentPath_, destination_, COPY_FILE_COPY_SYMLINK)) Stop();
  destination_.resize(destination_.size() - name.size());
}
