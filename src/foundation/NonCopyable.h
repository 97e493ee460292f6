// The base of the classes that own something a copy would share or release
// twice (a file or cipher handle, a lock, a buffer, a tree node): deriving
// from it deletes the copy constructor and copy assignment once, and a class
// whose only constructor was the default one keeps it without declaring it.
// Moves are unaffected: a class that can be moved declares its own moves.
#pragma once

class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};
