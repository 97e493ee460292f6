#include "foundation/SecureBuffer.h"

#include <string.h>

void SecureZero(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  // explicit_bzero is documented never to be optimised away, unlike a
  // memset of memory that is about to be freed.
  explicit_bzero(data, size);
}
