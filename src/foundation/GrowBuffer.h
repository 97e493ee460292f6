// A growable byte array with a fixed growth step. Users keep fixed-size
// records in it and count them as used() / sizeof(record). The step is what
// keeps reallocation rare for the small lists of the program (folder
// listings, bookmarks, filter stages), so the growth rule is kept exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/NonCopyable.h"

class GrowBuffer : NonCopyable {
 public:
  GrowBuffer() = default;
  ~GrowBuffer() { Free(); }
  GrowBuffer(GrowBuffer&& other) noexcept;
  GrowBuffer& operator=(GrowBuffer&& other) noexcept;

  // Allocates `initial` bytes; used becomes 0. False with
  // ERROR_NOT_ENOUGH_MEMORY when the allocation fails, ERROR_INVALID_PARAMETER
  // for a step of 0 (it could never grow).
  [[nodiscard]] bool Init(std::size_t initial, std::size_t step);
  // Appends `n` bytes. When used + n reaches the capacity (equal included)
  // the capacity grows by step * ((used + n - capacity) / step + 1). The
  // offset at which the bytes were put goes to `offsetOut` when given; a null
  // `data` appends `n` zero bytes (room to fill in place). False
  // when growing fails; the buffer is then unchanged.
  [[nodiscard]] bool Add(const void* data, std::size_t n, std::size_t* offsetOut = nullptr);
  // release false: used becomes 0, the memory stays. release true: the
  // memory is freed and the buffer set up again with its initial capacity
  // and step (should that allocation fail, the buffer is empty and the next
  // Add allocates).
  void Clear(bool release);
  // Frees the memory; capacity and used become 0.
  void Free();

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t used() const { return used_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t initial() const { return initial_; }
  std::size_t step() const { return step_; }

  // Record view: records are copied in and out as bytes.
  template <typename T>
  std::size_t Count() const {
    static_assert(std::is_trivially_copyable_v<T>);
    return used_ / sizeof(T);
  }
  template <typename T>
  T* At(std::size_t index) {
    static_assert(std::is_trivially_copyable_v<T>);
    return reinterpret_cast<T*>(data_) + index;
  }
  template <typename T>
  const T* At(std::size_t index) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return reinterpret_cast<const T*>(data_) + index;
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t initial_ = 0;
  std::size_t step_ = 0;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};
