// Walks a folder tree and converts every note whose encrypted state differs
// from the wanted one, one note at a time through the repository. A note
// that fails is counted and the walk goes on. A password that proves wrong
// at a note is asked for again there when the password manager says so;
// Cancel in that dialog ends the walk (the notes converted so far stay
// converted), rather than asking again at every note still to come.
#pragma once

#include <string>
#include <string_view>

#include "foundation/DirectoryScanner.h"

class PasswordManager;
class RepositoryImpl;

class CryptFolderScanner : public DirectoryScanner {
 public:
  // `folderUri` is the walked folder's location, ending with "/".
  // `passwords` (may be null) is the one the repository's notes ask.
  CryptFolderScanner(RepositoryImpl& repository, std::u16string_view folderUri, bool encrypt,
                     PasswordManager* passwords = nullptr);

  int GetFailureCount() const { return failures_; }

 protected:
  void PreDirectory(std::u16string_view name) override;
  void PostDirectory(std::u16string_view name) override;
  void OnFile(std::u16string_view name) override;

 private:
  RepositoryImpl& repository_;
  PasswordManager* passwords_;
  bool encrypt_;
  std::u16string location_;
  int failures_ = 0;
};
