/*
 * Ends a chain by taking the items that reach it: they go to a consumer when one is set, otherwise
 * they are packed into compact records whose path and title text lies in shared blocks. Items()
 * turns the records back into full items and drops the packed form. Views from KeptPath and
 * KeptTitle point into those blocks, so they end with Clear, Reset or Items.
 */
#include "vfolder/VFCollector.h"

#include <algorithm>

#include "store/MemoNote.h"

bool VFCollector::Init() {
  Clear();
  return true;
}

void VFCollector::Clear() {
  items_.clear();
  kept_.clear();
  text_.clear();
  textUsed_ = kTextBlock;
}

bool VFCollector::Reset() {
  // Items left by a failed run are destroyed here.
  Clear();
  return true;
}

std::uint32_t VFCollector::AddText(std::u16string_view text) {
  if (text.size() > kTextBlock) return UINT32_MAX;
  // A text never straddles two blocks, because TextAt returns one unbroken view; the rest of a
  // block too short for it stays unused.
  if (text_.empty() || textUsed_ + text.size() > kTextBlock) {
    text_.push_back(std::make_unique<char16_t[]>(kTextBlock));
    textUsed_ = 0;
  }
  const std::size_t at = (text_.size() - 1) * kTextBlock + textUsed_;
  // Keeps offsets clear of UINT32_MAX, which marks failure, and lets offset plus length fit in 32
  // bits.
  if (at > UINT32_MAX - kTextBlock) return UINT32_MAX;
  std::copy(text.begin(), text.end(), text_.back().get() + textUsed_);
  textUsed_ += text.size();
  return static_cast<std::uint32_t>(at);
}

std::u16string_view VFCollector::TextAt(std::uint32_t at, std::uint32_t length) const {
  if (length == 0) return {};
  return std::u16string_view(text_[at / kTextBlock].get() + at % kTextBlock, length);
}

bool VFCollector::Accept(VFNoteItemPtr& item) {
  if (!item) return true;
  if (consumer_) {
    if (!consumer_(*item)) return false;
    item.reset();
    return true;
  }
  Kept kept;
  std::u16string_view path;
  if (item->note) {
    path = item->note->GetMemoPath();
    kept.hasNote = true;
  }
  const std::u16string_view title = item->title;
  // The title is the file name without its extension: found at the end of
  // the path, it takes no room of its own.
  const std::size_t name = path.find_last_of(u'\\') + 1;  // npos + 1 is 0
  // The 4 is the extension with its dot: for "\a\Note.txt" and "Note", name is 3 and 3 + 4 + 4
  // makes the path's 11, so the title is read at offset 3 of the path.
  const bool inPath =
      path.size() == name + title.size() + 4 && path.substr(name, title.size()) == title;
  kept.path = AddText(inPath ? path : std::u16string(path) + std::u16string(title));
  if (kept.path == UINT32_MAX) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  kept.pathLength = static_cast<std::uint32_t>(path.size());
  kept.title = kept.path + static_cast<std::uint32_t>(inPath ? name : path.size());
  kept.titleLength = static_cast<std::uint32_t>(title.size());
  kept.lastWriteTime = item->lastWriteTime;
  kept.creationTime = item->creationTime;
  kept.size = item->size;
  kept_.push_back(kept);
  item.reset();
  return true;
}

std::u16string_view VFCollector::KeptPath(std::size_t i) const {
  return TextAt(kept_[i].path, kept_[i].pathLength);
}

std::u16string_view VFCollector::KeptTitle(std::size_t i) const {
  return TextAt(kept_[i].title, kept_[i].titleLength);
}

std::unique_ptr<MemoNote> VFCollector::MakeNote(std::size_t i) const {
  std::unique_ptr<MemoNote> note;
  // A note that cannot be made gives nullptr; Items() still lists its item, with title, times and
  // size.
  if (!kept_[i].hasNote || !MemoNoteFactory(u"", KeptPath(i), note)) return nullptr;
  return note;
}

std::vector<VFNoteItemPtr>& VFCollector::Items() {
  if (!kept_.empty()) {
    items_.reserve(items_.size() + kept_.size());
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      auto item = std::make_unique<VFNoteItem>();
      item->note = MakeNote(i);
      item->title.assign(KeptTitle(i));
      item->lastWriteTime = kept_[i].lastWriteTime;
      item->creationTime = kept_[i].creationTime;
      item->size = kept_[i].size;
      items_.push_back(std::move(item));
    }
    // Emptied so that a second call does not append the same items again.
    kept_.clear();
    text_.clear();
    textUsed_ = kTextBlock;
  }
  return items_;
}

VFChainPtr VFCollector::Duplicate(VFCollector*& collector) const {
  VFChainPtr copy = CopyStage();
  collector = static_cast<VFCollector*>(copy.get());
  return copy;
}

// The copy starts empty: neither the items nor the consumer go with it.
VFChainPtr VFCollector::CopyStage() const {
  auto* copy = new VFCollector;
  copy->Init();
  return VFChainPtr(copy);
}

bool VFCollector::WriteOwnStartTag(DiskFile&) const { return true; }
bool VFCollector::WriteEndTag(DiskFile&) const { return true; }
bool VFCollector::ConditionLabel(std::u16string&) const { return false; }
bool VFCollector::EditSettings(void*) { return false; }
