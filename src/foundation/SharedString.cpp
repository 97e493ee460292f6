#include "foundation/SharedString.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "platform/Win32.h"

struct SharedString::Record {
  std::u16string text;
  // Handles may be copied on the search worker while the tree holds others.
  std::atomic<std::uint16_t> refs{1};
};

namespace {

constexpr std::uint16_t kMaxRefs = 0xFFFF;

}  // namespace

SharedString::SharedString(const SharedString& other) { *this = other; }

SharedString& SharedString::operator=(const SharedString& other) {
  if (this == &other || record_ == other.record_) return *this;
  Release();
  Record* r = other.record_;
  if (r == nullptr) return *this;
  // The count is 16 bits wide; a record shared that many times is not shared
  // further (wrapping the count would free it under its holders): the new
  // handle gets a record of its own.
  std::uint16_t n = r->refs.load(std::memory_order_relaxed);
  while (n < kMaxRefs) {
    if (r->refs.compare_exchange_weak(n, std::uint16_t(n + 1), std::memory_order_relaxed)) {
      record_ = r;
      return *this;
    }
  }
  // On failure Set leaves the handle null with the last error set.
  (void)Set(r->text);
  return *this;
}

SharedString::SharedString(SharedString&& other) noexcept : record_(other.record_) {
  other.record_ = nullptr;
}

SharedString& SharedString::operator=(SharedString&& other) noexcept {
  if (this != &other) {
    Release();
    record_ = other.record_;
    other.record_ = nullptr;
  }
  return *this;
}

SharedString::~SharedString() { Release(); }

bool SharedString::Set(std::u16string_view text) {
  Release();
  Record* r = new (std::nothrow) Record;
  if (r == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  try {
    r->text.assign(text);
  } catch (const std::bad_alloc&) {
    delete r;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  record_ = r;
  return true;
}

void SharedString::Release() {
  Record* r = record_;
  record_ = nullptr;
  if (r != nullptr && r->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete r;
}

const char16_t* SharedString::Get() const {
  return record_ != nullptr ? record_->text.c_str() : nullptr;
}

std::u16string_view SharedString::View() const {
  return record_ != nullptr ? std::u16string_view(record_->text) : std::u16string_view();
}

std::size_t SharedString::Length() const { return record_ != nullptr ? record_->text.size() : 0; }

unsigned SharedString::RefCount() const {
  return record_ != nullptr ? record_->refs.load(std::memory_order_relaxed) : 0;
}
