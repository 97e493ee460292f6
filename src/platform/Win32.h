// The core services the logic relies on, in the shape of the Windows CE calls
// the program was written against. Paths inside the program are absolute and
// "\"-separated ("\home\ann\Notes\a.txt"); this layer turns them into host
// paths at every call. Functions report failure by returning false (or an
// invalid handle) and leaving the thread's last error set to a Win32 code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using FILETIME = std::uint64_t;  // 100-ns units since 1601-01-01 UTC

// ---------------------------------------------------------------- errors
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;  // a folder moved to another file system
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PASSWORD = 86;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_FILE_CORRUPT = 1392;  // a container too short for what it says it holds
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

DWORD GetLastError();
void SetLastError(DWORD code);
// Maps a host errno value onto the Win32 code the device would report.
DWORD ErrnoToWin32(int err);

// ---------------------------------------------------------------- paths
constexpr int MAX_PATH = 260;  // characters, terminator included

// "\home\ann\Notes" <-> "/home/ann/Notes". The inside form of a host path
// replaces every "/" with "\"; the host form does the reverse and encodes
// the UTF-16 text as UTF-8 (the host's file-name encoding).
std::string ToHostPath(std::u16string_view path);
std::u16string FromHostPath(std::string_view hostPath);

// Full path of the running executable (inside form) and its folder (no
// trailing "\").
std::u16string GetModuleFileNameW();
std::u16string GetModuleFolder();
// The user's documents folder ($XDG_DOCUMENTS_DIR, else $HOME/Documents), in
// the inside form; stands for "\My Documents".
std::u16string GetMyDocumentsFolder();

// ---------------------------------------------------------------- files
using HANDLE = std::intptr_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link. A listing reports a link with this attribute and never
// with FILE_ATTRIBUTE_DIRECTORY, whatever it points to, so that no folder
// walk enters a linked folder; a link to a file reports the size and times
// of that file. GetFileAttributesW follows a link and adds this attribute.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Share modes are accepted and ignored: the host does not enforce them.
// A call with write access (or one that truncates) never writes through a
// symbolic link: a link as the last part of the path fails with
// ERROR_ACCESS_DENIED. Reading follows links.
[[nodiscard]] HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD shareMode,
                                 DWORD creationDisposition);
// The same with a template: a file this call creates takes the permission
// bits of the open file `templateFile` (the umask does not apply), so that
// a file made in place of another is as private as the one it replaces.
// INVALID_HANDLE_VALUE as template: as without one.
[[nodiscard]] HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD shareMode,
                                 DWORD creationDisposition, HANDLE templateFile);
[[nodiscard]] bool ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read);
[[nodiscard]] bool WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written);
DWORD SetFilePointer(HANDLE file, LONG distance, DWORD method);
[[nodiscard]] bool SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file);
[[nodiscard]] bool FlushFileBuffers(HANDLE file);
bool CloseHandle(HANDLE file);

// Advisory whole-file locks (flock on the host): every copy of the program
// that saves a note takes one, so two saves of one note never mix.
// LOCKFILE_FAIL_IMMEDIATELY: ERROR_LOCK_VIOLATION instead of waiting.
constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x1;
constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x2;
[[nodiscard]] bool LockFileEx(HANDLE file, DWORD flags);
bool UnlockFileEx(HANDLE file);
// True when the open file is the one the path names now (same device and
// inode); false, with ERROR_FILE_NOT_FOUND, when the name was removed or
// given to another file since the file was opened.
[[nodiscard]] bool IsSameFile(HANDLE file, std::u16string_view path);

// What tells one version of a file from another: the file's identity
// (device and inode), its modification time (nanoseconds) and its size. The
// editor keeps the stamp of the note it loaded and compares it before it
// saves, so a change another program made meanwhile is never overwritten
// without a question.
struct FILE_STAMP {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t size = 0;
  bool operator==(const FILE_STAMP&) const = default;
};
// The stamp of the file `path` names (through a link, as reading goes).
// False with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when it is gone.
bool GetFileStamp(std::u16string_view path, FILE_STAMP* stamp);

// Reads through a link at `from`; never writes through a link at `to`.
[[nodiscard]] bool CopyFileW(std::u16string_view from, std::u16string_view to, bool failIfExists);
constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x1;
// A link at `from` is copied as a link to the same target, not followed.
constexpr DWORD COPY_FILE_COPY_SYMLINK = 0x800;
[[nodiscard]] bool CopyFileExW(std::u16string_view from, std::u16string_view to, DWORD flags);
// Renames files and folders; fails with ERROR_ALREADY_EXISTS when the target
// exists (the host's rename would replace it silently).
[[nodiscard]] bool MoveFileW(std::u16string_view from, std::u16string_view to);
// MoveFileW with flags: MOVEFILE_REPLACE_EXISTING replaces a file at `to` in
// one step (readers see the old file or the new one, never neither);
// MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk (the
// folders involved are flushed).
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
[[nodiscard]] bool MoveFileExW(std::u16string_view from, std::u16string_view to, DWORD flags);
// Puts `replacement` in the place of `replaced` in one step, as
// MoveFileExW with both flags does, after giving it the permission bits of
// `replaced` (of the file it points to when `replaced` is a link; the link
// itself is replaced, never written through). The replaced file must exist:
// ERROR_FILE_NOT_FOUND otherwise, and nothing is renamed.
[[nodiscard]] bool ReplaceFileW(std::u16string_view replaced, std::u16string_view replacement);
[[nodiscard]] bool DeleteFileW(std::u16string_view path);
[[nodiscard]] bool CreateDirectoryW(std::u16string_view path);
// Removes empty folders only (ERROR_DIR_NOT_EMPTY otherwise).
[[nodiscard]] bool RemoveDirectoryW(std::u16string_view path);
DWORD GetFileAttributesW(std::u16string_view path);
[[nodiscard]] bool SetFileAttributesW(std::u16string_view path, DWORD attributes);

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime = 0;
  FILETIME ftLastAccessTime = 0;
  FILETIME ftLastWriteTime = 0;
  std::uint64_t nFileSize = 0;
  std::u16string cFileName;
};

struct FindState;
using HFIND = FindState*;
// `pattern` is a folder path followed by a name pattern with "*" and "?"
// ("\Notes\*.*" lists everything: "*.*" matches names without a dot too).
// The listing yields "." and ".." first, then the entries in the file
// system's order. nullptr with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
[[nodiscard]] HFIND FindFirstFileW(std::u16string_view pattern, WIN32_FIND_DATAW* data);
[[nodiscard]] bool FindNextFileW(HFIND find,
                                 WIN32_FIND_DATAW* data);  // ERROR_NO_MORE_FILES at the end
bool FindClose(HFIND find);

// ---------------------------------------------------------------- time
struct SYSTEMTIME {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;      // 1..12
  std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

void GetSystemTime(SYSTEMTIME* st);
void GetLocalTime(SYSTEMTIME* st);
FILETIME GetSystemTimeAsFileTime();
[[nodiscard]] bool SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
[[nodiscard]] bool FileTimeToSystemTime(FILETIME ft, SYSTEMTIME* st);
[[nodiscard]] bool FileTimeToLocalFileTime(FILETIME ft, FILETIME* local);
DWORD GetTickCount();

// A seam for tests: while set, GetSystemTime/GetLocalTime/GetSystemTimeAsFileTime
// report this clock (UTC FILETIME) instead of the host's. Pass nullptr to go back.
void SetClockForTesting(std::function<FILETIME()> clock);
// While the test clock is set, GetTickCount follows it too (its milliseconds),
// so idle time-outs measured with the tick count can be driven by tests.

// ---------------------------------------------------------------- code pages
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// The ANSI code page in force: NERLO_CODEPAGE, default 65001. An unknown page
// is reported once on standard error and UTF-8 is used.
UINT GetACP();
// Tests switch the page in force; 0 returns to the environment's choice.
void SetACPForTesting(UINT codePage);
// The iconv name of a Windows code page ("CP932", "CP1252", "UTF-8"); empty
// when iconv does not know it.
std::string CodePageCharset(UINT codePage);

// Text conversions with the page in force (codePage CP_ACP) or a given one.
// No byte is lost: a byte (or a character's bytes) that the page does not
// decode, or that would not come back from the decoded character, travels as
// the lone surrogate U+DC80 + byte and goes back out as that byte, so bytes ->
// UTF-16 -> bytes gives the input back on every page but the stateful 50220.
// NUL is a character like any other. Page 1252 maps its five undefined bytes
// to U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows does.
// A character the page cannot hold becomes "?", or, with
// WC_ERR_INVALID_CHARS, fails the whole conversion with
// ERROR_NO_UNICODE_TRANSLATION (passwords and search patterns, where a "?"
// would change their meaning). False otherwise only when the conversion could
// not run at all.
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
[[nodiscard]] bool MultiByteToWide(UINT codePage, std::string_view bytes, std::u16string& out);
[[nodiscard]] bool WideToMultiByte(UINT codePage, std::u16string_view text, std::string& out,
                                   DWORD flags = 0);

// ---------------------------------------------------------------- process
// Turns core dumps off for the running process (PR_SET_DUMPABLE 0, which
// also keeps other processes of the user from reading its memory, and
// RLIMIT_CORE 0): the programs hold passwords and decrypted text. False when
// either call failed.
[[nodiscard]] bool DisableCoreDumps();

// ---------------------------------------------------------------- fault injection
// For tests only: makes the Nth call (1-based, counted from Arm) of one kind
// fail with a chosen error, before it touches the disk.
enum class FaultOp { Create, Write, Rename, Delete, Copy, CreateDirectory, RemoveDirectory };
void ArmFault(FaultOp op, int nth, DWORD error);
void DisarmFaults();
// True once the fault armed for `op` has fired (until the next Arm or Disarm),
// so a test can tell a step that failed from one that was never reached.
[[nodiscard]] bool FaultFired(FaultOp op);
