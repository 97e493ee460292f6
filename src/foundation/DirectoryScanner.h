// A recursive folder walker with five overridable steps. Entries are
// visited in the order the file system lists them; a step stops the walk
// (and reports failure) by clearing the continue flag with Stop().
#pragma once

#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "platform/Win32.h"

class DirectoryScanner : NonCopyable {
 public:
  // Flag bits for Init.
  static constexpr DWORD kSkipSubfolders = 1;  // do not enter subfolders
  static constexpr DWORD kSkipFiles = 2;       // do not visit files

  virtual ~DirectoryScanner() = default;

  // The folder to walk: trailing "\" characters are dropped and one "\"
  // appended, so "\a\b", "\a\b\" and "\a\b\\" walk the same folder.
  void Init(std::u16string_view folderPath, DWORD flags);
  // Continue flag = 1; OnBegin; the walk while still continuing; OnEnd.
  // Returns the continue flag: false when a step stopped the walk.
  bool Scan();

  // While a step runs: the folder being walked with a final "\" (OnBegin,
  // OnEnd, PreDirectory, PostDirectory: the subfolder's path there), or the
  // folder path followed by the file's name (OnFile).
  const std::u16string& CurrentPath() const { return currentPath_; }
  // The listing's attributes of the entry of the current step (OnFile,
  // PreDirectory, PostDirectory). A symbolic link is never walked into: it
  // reaches OnFile with FILE_ATTRIBUTE_REPARSE_POINT, whatever it points to.
  DWORD CurrentAttributes() const { return currentAttributes_; }
  bool CurrentIsLink() const { return (currentAttributes_ & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  bool IsContinuing() const { return continue_ != 0; }
  DWORD flags() const { return flags_; }

 protected:
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  virtual void PreDirectory(std::u16string_view name) { (void)name; }
  virtual void PostDirectory(std::u16string_view name) { (void)name; }
  virtual void OnFile(std::u16string_view name) { (void)name; }

  // Clears the continue flag: the walk ends after the current step.
  void Stop() { continue_ = 0; }

  std::u16string currentPath_;
  DWORD continue_ = 1;
  DWORD flags_ = 0;
  DWORD currentAttributes_ = 0;

 private:
  void Walk();
};
