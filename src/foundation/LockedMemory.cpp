/*
 * Counts the users of each memory page in a map guarded by one mutex. LockMemory adds a user to
 * the pages its range touches and locks a page when the first one arrives; UnlockMemory takes a
 * user off and unlocks when the last one leaves. Each successful count must be given back with the
 * same address and size, or the counts drift.
 */
#include "foundation/LockedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace {

struct PageState {
  std::size_t users = 0;
  bool locked = false;  // mlock succeeded for this page
};

std::mutex& PagesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Page address -> its users. Leaked on purpose: buffers in static objects may
// be released after the map would have been destroyed.
std::map<std::uintptr_t, PageState>& Pages() {
  static auto* pages = new std::map<std::uintptr_t, PageState>();
  return *pages;
}

std::uintptr_t PageSize() {
  static const std::uintptr_t size = [] {
    long n = sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::uintptr_t>(n) : std::uintptr_t{4096};
  }();
  return size;
}

int (*gLockPage)(const void*, std::size_t) = nullptr;

}  // namespace

void SetPageLockForTesting(int (*lockPage)(const void* page, std::size_t size)) {
  std::lock_guard<std::mutex> lock(PagesMutex());
  gLockPage = lockPage;
}

bool LockMemory(const void* data, std::size_t size) {
  if (data == nullptr || size == 0 || size > kLockedMemoryLimit) return false;
  const std::uintptr_t page = PageSize();
  // Rounds down to a page start, which needs a power-of-two page size. With 4096-byte pages, 32
  // bytes at 0x1FF0 end at 0x2010 and touch pages 0x1000 and 0x2000.
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
  bool all = true;
  std::lock_guard<std::mutex> lock(PagesMutex());
  for (std::uintptr_t p = first; p < end; p += page) {
    PageState& state = Pages()[p];
    // The user is counted even when the lock is refused, so the later unlock balances; a refused
    // page is not tried again until its users are gone.
    if (state.users++ == 0) {
      const void* at = reinterpret_cast<const void*>(p);
      state.locked = (gLockPage ? gLockPage(at, page) : mlock(at, page)) == 0;
    }
    all = all && state.locked;
  }
  return all;
}

void UnlockMemory(const void* data, std::size_t size) {
  if (data == nullptr || size == 0 || size > kLockedMemoryLimit) return;
  const std::uintptr_t page = PageSize();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
  std::lock_guard<std::mutex> lock(PagesMutex());
  for (std::uintptr_t p = first; p < end; p += page) {
    auto it = Pages().find(p);
    if (it == Pages().end()) continue;
    if (--it->second.users == 0) {
      if (it->second.locked) munlock(reinterpret_cast<void*>(p), page);
      Pages().erase(it);
    }
  }
}

std::size_t LockedPageCount() {
  std::lock_guard<std::mutex> lock(PagesMutex());
  std::size_t n = 0;
  // Refused pages are in the map too, so the flag decides what counts.
  for (const auto& [page, state] : Pages()) n += state.locked ? 1 : 0;
  return n;
}
