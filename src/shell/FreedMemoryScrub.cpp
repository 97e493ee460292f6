// Freed memory is overwritten before the C library may reuse it (the GUI
// program only). Qt keeps the text of a document, its layouts, its undo
// commands, line-edit histories and every QString in ordinary heap blocks
// and frees them without wiping: decrypted notes and typed passwords stayed
// readable in freed memory long after the note was closed and the password
// forgotten. Replacing free and realloc in the executable makes every
// library in the process (Qt included) hand its blocks back wiped; malloc and
// the allocator itself stay the C library's.
//
// Not built with the sanitizers, which bring their own free and realloc.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <errno.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

// The C library keeps a block's size in the word before it; the bit 0x2
// of that word marks a block with a mapping of its own.
bool IsMapped(void* block) { return (static_cast<size_t*>(block)[-1] & 0x2) != 0; }

// Blocks of 256 KiB and more get a mapping of their own. The C library
// would otherwise raise that limit to the size of every big block freed
// (up to 32 MiB), and the big blocks after it, served from the heap, could
// only grow by copying.
__attribute__((constructor)) void FixMappingThreshold() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

}  // namespace

extern "C" {

void free(void* block) noexcept {
  if (block) explicit_bzero(block, malloc_usable_size(block));
  __libc_free(block);
}

// A block that moves would leave its old copy behind in the C library's
// realloc: the copy is made here, and the old block goes through free above.
void* realloc(void* block, size_t size) noexcept {
  if (!block) return __libc_malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  const size_t usable = malloc_usable_size(block);
  // A block with a mapping of its own grows by remapping its pages: nothing
  // is copied and nothing is left behind (the C library moves the mapping,
  // or copies into a new block and unmaps the old pages). Copying here
  // would hold the old and the new block at once: a document's text that
  // grows to 40 MB held up to 70 MB while it did.
  if (size > usable && IsMapped(block)) return __libc_realloc(block, size);
  // Shrinking in place keeps the block; the tail is wiped now. A block that
  // would keep much more than it needs is moved instead.
  if (size <= usable && size >= usable / 2) {
    explicit_bzero(static_cast<char*>(block) + size, usable - size);
    return block;
  }
  void* moved = __libc_malloc(size);
  if (!moved) return nullptr;
  memcpy(moved, block, size < usable ? size : usable);
  free(block);
  return moved;
}

// The C library's own reallocarray would go past the realloc above.
void* reallocarray(void* block, size_t count, size_t size) noexcept {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, total);
}
}

#endif
