// A reference-counted, immutable UTF-16 text. Copies of a handle share one
// record; the last handle to let go frees it. Note locations are copied
// around the tree a lot, so sharing keeps that cheap.
#pragma once

#include <cstddef>
#include <string_view>

class SharedString {
 public:
  SharedString() = default;
  SharedString(const SharedString& other);
  SharedString& operator=(const SharedString& other);
  SharedString(SharedString&& other) noexcept;
  SharedString& operator=(SharedString&& other) noexcept;
  ~SharedString();

  // Lets go of the old record and makes a new one holding a copy of `text`.
  // False with ERROR_NOT_ENOUGH_MEMORY (the handle is then null).
  [[nodiscard]] bool Set(std::u16string_view text);
  // Lets go of the record; the handle is null afterwards.
  void Release();

  // The NUL-terminated text, or nullptr for a null handle.
  const char16_t* Get() const;
  // The text as a view; empty for a null handle.
  std::u16string_view View() const;
  std::size_t Length() const;
  bool IsNull() const { return record_ == nullptr; }
  // Number of handles sharing the record (0 for a null handle).
  unsigned RefCount() const;

 private:
  struct Record;
  Record* record_ = nullptr;
};
