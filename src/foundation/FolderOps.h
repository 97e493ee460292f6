// Folder-wide operations of the repository. Paths are full inside paths
// ("\"-separated); a folder path may end with "\" or not.
#pragma once

#include <string_view>

#include "foundation/FolderOperation.h"

// Deletes the folder, everything in it and the folder itself. False with
// kErrorForeignFile (a file that is not a note), kErrorRemoveFileFailed or
// kErrorRemoveDirectoryFailed; what was deleted before the failure stays
// deleted.
[[nodiscard]] bool DeleteFolder(std::u16string_view folderFullPath);
// Copies the source folder's tree to `destinationPath`, the target parent's
// path + the folder's name (+ "\"). Fails, copying nothing, when the target
// folder exists already or the source is not a folder.
[[nodiscard]] bool CopyFolder(std::u16string_view sourceFullPath,
                              std::u16string_view destinationPath);
// Moves the folder into `destinationFolder` (a folder path) under its own
// name. Fails with ERROR_ALREADY_EXISTS when a folder of that name is there.
[[nodiscard]] bool MoveFolder(std::u16string_view folderFullPath,
                              std::u16string_view destinationFolder);
// Renames the folder in place. The name is used as typed (no file-name
// filter), but it must be a single name: empty fails with ERROR_NO_DATA,
// one holding "\" or "/", or "." / "..", with ERROR_INVALID_NAME.
[[nodiscard]] bool RenameFolder(std::u16string_view folderFullPath, std::u16string_view newName);
