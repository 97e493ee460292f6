/*
 * Keeps one malloc block, where used_ marks the end of the filled part and capacity_ the size of
 * the block. Init stores the step and allocates, Add appends and grows the block by whole steps,
 * and Clear or Free empties it. Growing may move the block, so a pointer into it may not outlive
 * the next Add, while an offset stays good.
 */
#include "foundation/GrowBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Win32.h"

// The source keeps its initial size and step, so it is left empty but can still grow from nothing
// through Add.
GrowBuffer::GrowBuffer(GrowBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      initial_(other.initial_),
      step_(other.step_),
      capacity_(std::exchange(other.capacity_, 0)),
      used_(std::exchange(other.used_, 0)) {}

GrowBuffer& GrowBuffer::operator=(GrowBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    initial_ = other.initial_;
    step_ = other.step_;
    capacity_ = std::exchange(other.capacity_, 0);
    used_ = std::exchange(other.used_, 0);
  }
  return *this;
}

bool GrowBuffer::Init(std::size_t initial, std::size_t step) {
  Free();
  initial_ = initial;
  step_ = step;
  if (step == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // malloc(0) may hand back null; one byte keeps "no memory" unambiguous.
  data_ = static_cast<std::uint8_t*>(std::malloc(initial > 0 ? initial : 1));
  if (data_ == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  capacity_ = initial;
  return true;
}

bool GrowBuffer::Add(const void* data, std::size_t n, std::size_t* offsetOut) {
  // Tested by subtraction because used_ + n could wrap round and pass for a small size.
  if (n > SIZE_MAX - used_) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::size_t needed = used_ + n;
  if (needed >= capacity_) {
    if (step_ == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // With capacity 16, step 8, used 10 and n 15, needed is 25, steps is 9 / 8 + 1 = 2 and the
    // block grows to 32.
    std::size_t steps = (needed - capacity_) / step_ + 1;
    if (steps > (SIZE_MAX - capacity_) / step_) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    std::size_t grown = capacity_ + step_ * steps;
    // realloc leaves the old block alone when it fails, so the buffer keeps
    // its contents and capacity.
    void* fresh = std::realloc(data_, grown);
    if (fresh == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    data_ = static_cast<std::uint8_t*>(fresh);
    capacity_ = grown;
  }
  if (n > 0) {
    if (data != nullptr)
      std::memcpy(data_ + used_, data, n);
    else
      std::memset(data_ + used_, 0, n);
  }
  if (offsetOut != nullptr) *offsetOut = used_;
  used_ = needed;
  return true;
}

void GrowBuffer::Clear(bool release) {
  if (!release) {
    used_ = 0;
    return;
  }
  std::size_t initial = initial_;
  std::size_t step = step_;
  Free();
  if (!Init(initial, step)) {
    // Keep the step: the next Add grows from nothing.
    initial_ = initial;
    step_ = step;
  }
}

void GrowBuffer::Free() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  used_ = 0;
}
