// Keeps small secrets (passwords, keys) out of swap: the pages under a range
// stay locked in RAM while any range on them asks for it. mlock does not
// count, so two buffers on one page would unlock each other; the pages are
// counted here instead. Where the limit (RLIMIT_MEMLOCK) or the system
// refuses, nothing is locked and nothing is said: the buffer works the same.
#pragma once

#include <cstddef>

// Ranges larger than this are not locked: decrypted notes can be large and
// would use up the limit that the password and key need.
inline constexpr std::size_t kLockedMemoryLimit = 4096;

// Locks the pages of [data, data + size); false when nothing was locked (a
// range larger than kLockedMemoryLimit, or the system refused).
bool LockMemory(const void* data, std::size_t size);
// Gives back what LockMemory(data, size) took; a range that was not locked
// is fine.
void UnlockMemory(const void* data, std::size_t size);
// Pages locked through LockMemory at the moment (for tests).
std::size_t LockedPageCount();
// For tests: the call that locks one page (nullptr: mlock), to play a system
// that refuses.
void SetPageLockForTesting(int (*lockPage)(const void* page, std::size_t size));
