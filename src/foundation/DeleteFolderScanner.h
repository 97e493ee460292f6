// Deletes a folder tree that holds only notes and view-state files. A file
// of any other kind stops the walk with kErrorForeignFile and leaves it (and
// every folder above it) in place; what was deleted before the stop stays
// deleted. Note files are removed directly, not overwritten first. A
// symbolic link (to a file or a folder) is removed as a link, never followed.
#pragma once

#include <string>

#include "foundation/DirectoryScanner.h"

class DeleteFolderScanner : public DirectoryScanner {
 public:
  // The path of the item at which the walk stopped; empty when none did.
  const std::u16string& FailedPath() const { return failedPath_; }

 protected:
  void OnEnd() override;
  void PostDirectory(std::u16string_view name) override;
  void OnFile(std::u16string_view name) override;

 private:
  void RemoveCurrentFolder();
  void Fail(DWORD error);

  std::u16string failedPath_;
};
