// Where the program's own files live on the host. On the device
// "vfolder.xml" and "NerloMsg.txt" sat beside the executable; an installed
// program's folder (/usr/bin) is shared by all users and not writable, so
// each file also has a place of the user's and, for the message file, of
// the install. All paths are in the inside form ("\home\ann\...").
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "vfolder.xml" beside the executable when a file of that name there can be
// replaced (a build tree or a portable copy that has one), else
// $XDG_CONFIG_HOME/marnwick/vfolder.xml (~/.config/marnwick/...).
std::u16string VFolderFilePath();
// The same rule for a given program folder (no trailing "\").
std::u16string VFolderFilePathFor(std::u16string_view programFolder);

// The places "NerloMsg.txt" is looked for, in order: beside the executable,
// $XDG_DATA_HOME/nerlo (~/.local/share/nerlo), the install's data folder
// (share/nerlo beside the install's bin folder).
std::vector<std::u16string> MessageFileCandidatesFor(std::u16string_view programFolder);
// The first of those that exists as a file; empty when there is none.
std::u16string MessageFilePath();

// The install's data folder seen from a program folder: share/nerlo of the
// prefix the program was installed under, found from where the executable
// is, so a relocated install (a staging prefix, an unpacked package) finds
// its own files.
std::u16string InstalledDataFolderFor(std::u16string_view programFolder);

// The user's folders: $XDG_CONFIG_HOME/marnwick and $XDG_DATA_HOME/nerlo
// (a relative value is ignored, as the XDG rules say), host form.
std::string UserConfigFolder();
std::string UserDataFolder();

// Makes the missing folders above `path` (inside form), mode 0700. False
// with the last error set when one cannot be made.
[[nodiscard]] bool CreateParentFolders(std::u16string_view path);
