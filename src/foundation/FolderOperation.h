// The record the repository passes to its folder-wide calls.
#pragma once

#include <string>
#include <string_view>

struct FolderOperation {
  std::u16string_view root;  // the root folder path, borrowed from the caller
  std::u16string fullPath;   // the folder's full path, an owned copy
};
