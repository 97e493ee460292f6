// Walks a folder tree and converts every note whose encrypted state differs
// from the wanted one, one note at a time through the repository. A note
// that fails is counted and the walk goes on.
#pragma once

#include <string>
#include <string_view>

#include "foundation/DirectoryScanner.h"

class RepositoryImpl;

class CryptFolderScanner : public DirectoryScanner {
 public:
  // `folderUri` is the walked folder's location, ending with "/".
  CryptFolderScanner(RepositoryImpl& repository, std::u16string_view folderUri, bool encrypt);

  int GetFailureCount() const { return failures_; }

 protected:
  void PreDirectory(std::u16string_view name) override;
  void PostDirectory(std::u16string_view name) override;
  void OnFile(std::u16string_view name) override;

 private:
  RepositoryImpl& repository_;
  bool encrypt_;
  std::u16string location_;
  int failures_ = 0;
};
