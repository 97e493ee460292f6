// One run of the live filter: the notes below the root folder whose text
// holds every typed word, found with the quick filter's chain (a source, one
// pattern stage per word) and sorted by title. The run never asks for a
// password: encrypted notes take part only when asked for, and then only
// with the password already held. It may run on any thread; Cancel, from
// any thread, stops it within the note in hand.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NonCopyable.h"
#include "vfolder/VFStream.h"

class PasswordManager;
class VFCollector;

class LiveFilterRun : NonCopyable {
 public:
  ~LiveFilterRun();

  // The words of a typed text: the pieces between white space.
  static std::vector<std::u16string> Words(std::u16string_view text);
  // A pattern that matches `word` as it is written: every ASCII character
  // other than a letter, a digit or "_" is escaped.
  static std::u16string LiteralPattern(std::u16string_view word);

  // Builds the chain for `text`; letters match without regard to case (the
  // ASCII ones, as everywhere in search). False with ERROR_NO_DATA when the
  // text holds no word, and when a word cannot be searched for (a character
  // the code page cannot hold).
  [[nodiscard]] bool Init(std::u16string_view text, bool includeEncrypted,
                          PasswordManager* passwordManager);
  // Walks and matches; true when the run went through to the end. False
  // with ERROR_CANCELLED after Cancel. A note that cannot be read is left
  // out; it does not end the run.
  [[nodiscard]] bool Run();
  void Cancel() { cancel_.store(true); }
  bool IsCancelled() const { return cancel_.load(); }
  const std::atomic<bool>& CancelFlag() const { return cancel_; }

  // The notes found by the last run, sorted by title; the caller takes them.
  std::vector<VFNoteItemPtr> TakeItems();
  const std::u16string& Text() const { return text_; }
  bool IncludesEncrypted() const { return includeEncrypted_; }

 private:
  std::u16string text_;
  bool includeEncrypted_ = false;
  VFChainPtr head_;
  VFCollector* collector_ = nullptr;
  std::atomic<bool> cancel_{false};
};
