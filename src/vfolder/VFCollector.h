// The last stage of every chain: keeps the items in arrival order for the
// consumer. What it keeps of a note is compact: its path and title in one
// shared text, and its file facts; the note object and the strings that
// travelled with it go as the note arrives (a folder of 100,000 notes kept
// four heap blocks per note before).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vfolder/VFStream.h"

class MemoNote;

class VFCollector : public VFStream {
 public:
  bool Init();

  // The kept notes in arrival order, as items with a note object each (made
  // here on the first call: a consumer that reads the notes by index below
  // never pays for them). The consumer may take the notes out.
  std::vector<VFNoteItemPtr>& Items();
  std::size_t Count() const { return items_.size() + kept_.size(); }
  // Destroys every kept item and empties the list.
  void Clear();

  // The notes by index, before Items() was called: the note path (as the
  // note object gives it) and the title. Valid until the next change.
  std::size_t KeptCount() const { return kept_.size(); }
  std::u16string_view KeptPath(std::size_t i) const;
  std::u16string_view KeptTitle(std::size_t i) const;
  // A note object for note `i`, made afresh from its path; nullptr when the
  // item came without one.
  std::unique_ptr<MemoNote> MakeNote(std::size_t i) const;

  // Hands every arriving item to `consumer` instead of keeping it, in
  // arrival order, as soon as it arrives (a consumer that writes each note
  // out holds nothing for the whole result). The consumer returning false
  // fails the run there (it sets the error code). Empty: items are kept
  // again. Not copied by Duplicate.
  using Consumer = std::function<bool(VFNoteItem& item)>;
  void SetConsumer(Consumer consumer) { consumer_ = std::move(consumer); }

  // The collector has no downstream stages.
  void ReleaseDownstream() override {}
  [[nodiscard]] bool Reset() override;
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] bool Finish() override { return true; }
  [[nodiscard]] VFChainPtr Duplicate(VFCollector*& collector) const override;
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool WriteEndTag(DiskFile& file) const override;
  const char16_t* KindLabel() const override { return nullptr; }
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  // One kept note: where its path and title lie in text_ (the title mostly
  // inside the path: the file name without its extension).
  struct Kept {
    std::uint32_t path = 0;
    std::uint32_t pathLength = 0;
    std::uint32_t title = 0;
    std::uint32_t titleLength = 0;
    bool hasNote = false;
    FILETIME lastWriteTime = 0;
    FILETIME creationTime = 0;
    std::uint64_t size = 0;
  };

  // Adds `text` to the shared text (never across two of its blocks);
  // returns where it starts.
  std::uint32_t AddText(std::u16string_view text);
  std::u16string_view TextAt(std::uint32_t at, std::uint32_t length) const;

  // The shared text lives in blocks of kTextBlock characters and the notes
  // in a deque: both grow without moving what they hold and in pieces small
  // enough to reuse the memory of the items freed as they arrive (a sort
  // before the collector passes on every note at once).
  static constexpr std::size_t kTextBlock = 4096;

  Consumer consumer_;
  std::vector<VFNoteItemPtr> items_;
  std::deque<Kept> kept_;
  std::vector<std::unique_ptr<char16_t[]>> text_;
  std::size_t textUsed_ = kTextBlock;  // characters used in the last block
};
