// Buffers for passwords, keys and decrypted text: every element is
// overwritten with zeros before the memory is given back, also when the
// buffer grows or is cleared. Small buffers (passwords, keys) are kept
// locked in RAM where the system allows it, so they never reach swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LockedMemory.h"

// Zeroes memory in a way the optimiser may not drop.
void SecureZero(void* data, std::size_t size);

template <typename T>
class SecureBuffer {
 public:
  SecureBuffer() = default;
  explicit SecureBuffer(std::size_t n) { resize(n); }
  SecureBuffer(const T* data, std::size_t n) { assign(data, n); }
  ~SecureBuffer() { release(); }
  SecureBuffer(const SecureBuffer& o) { assign(o.data_, o.size_); }
  SecureBuffer& operator=(const SecureBuffer& o) {
    if (this != &o) assign(o.data_, o.size_);
    return *this;
  }
  SecureBuffer(SecureBuffer&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  SecureBuffer& operator=(SecureBuffer&& o) noexcept {
    if (this != &o) {
      release();
      data_ = o.data_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.data_ = nullptr;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::basic_string_view<T> view() const { return {data_ ? data_ : empty_, size_}; }

  void assign(const T* data, std::size_t n) {
    resize(n);
    for (std::size_t i = 0; i < n; ++i) data_[i] = data[i];
  }
  void append(const T* data, std::size_t n) {
    std::size_t old = size_;
    resize(old + n);
    for (std::size_t i = 0; i < n; ++i) data_[old + i] = data[i];
  }
  // New elements are zero. Always keeps one zero element after the end, so
  // data() is NUL-terminated.
  void resize(std::size_t n) {
    if (n + 1 > cap_) {
      std::size_t cap = n + 1 < 2 * cap_ ? 2 * cap_ : n + 1;
      T* fresh = new T[cap]();
      // Locked before the first secret byte is copied in.
      LockMemory(fresh, cap * sizeof(T));
      for (std::size_t i = 0; i < size_; ++i) fresh[i] = data_[i];
      release();
      data_ = fresh;
      cap_ = cap;
    }
    for (std::size_t i = n; i < size_; ++i) data_[i] = T();
    size_ = n;
    data_[size_] = T();
  }
  void clear() { release(); }

 private:
  void release() {
    if (data_) {
      SecureZero(data_, cap_ * sizeof(T));
      UnlockMemory(data_, cap_ * sizeof(T));
      delete[] data_;
    }
    data_ = nullptr;
    size_ = cap_ = 0;
  }
  static constexpr T empty_[1] = {};
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

// Decrypted note text (UTF-16) and its multibyte form / passwords and keys.
using SecureText = SecureBuffer<char16_t>;
using SecureBytes = SecureBuffer<std::uint8_t>;

// Wipes a plain string in place before it is dropped.
inline void WipeString(std::u16string& s) {
  SecureZero(s.data(), s.size() * sizeof(char16_t));
  s.clear();
}
inline void WipeString(std::string& s) {
  SecureZero(s.data(), s.size());
  s.clear();
}
