// The last stage of every chain: keeps the items in arrival order for the
// consumer.
#pragma once

#include <vector>

#include "vfolder/VFStream.h"

class VFCollector : public VFStream {
 public:
  bool Init();

  // The kept items in arrival order. The consumer may take the notes out.
  std::vector<VFNoteItemPtr>& Items() { return items_; }
  std::size_t Count() const { return items_.size(); }
  // Destroys every kept item and empties the list.
  void Clear() { items_.clear(); }

  // The collector has no downstream stages.
  void ReleaseDownstream() override {}
  [[nodiscard]] bool Reset() override;
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] bool Finish() override { return true; }
  [[nodiscard]] VFChainPtr Duplicate(VFCollector*& collector) const override;
  [[nodiscard]] bool WriteStartTag(DiskFile& file) const override;
  [[nodiscard]] bool WriteEndTag(DiskFile& file) const override;
  const char16_t* KindLabel() const override { return nullptr; }
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  std::vector<VFNoteItemPtr> items_;
};
