// Copies a folder tree to a new folder. The destination folder must not
// exist yet: creating it is the first step, and a folder of that name already
// there stops the copy before anything is written. Every file is copied,
// notes or not; the copy stops at the first folder it cannot create or file it
// cannot copy, and what was copied stays.
#pragma once

#include <string>
#include <string_view>

#include "foundation/DirectoryScanner.h"

class CopyFolderScanner : public DirectoryScanner {
 public:
  // The path of the folder to create, with or without a final "\".
  void SetDestination(std::u16string_view destinationPath);
  const std::u16string& Destination() const { return destination_; }

 protected:
  void OnBegin() override;
  void PreDirectory(std::u16string_view name) override;
  void PostDirectory(std::u16string_view name) override;
  void OnFile(std::u16string_view name) override;

 private:
  std::u16string destination_;  // always ends with "\" between steps
};
