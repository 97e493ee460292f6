// Passes the first N items of a run and drops the rest.
#pragma once

#include <cstdint>

#include "settings/MessageIds.h"
#include "vfolder/VFFilterStage.h"

class VFCountLimit : public VFFilterStage {
 public:
  // The end tag has to match the element that WriteOwnStartTag opens.
  VFCountLimit() : VFFilterStage(u"</limit>\n", kMsgCountLimitKind) {}
  bool Init(std::uint32_t limit);
  std::uint32_t GetLimit() const { return limit_; }

  [[nodiscard]] bool Reset() override;
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  // Stays 0 until Init or CopyStage sets it, and 0 lets no item through.
  std::uint32_t limit_ = 0;
  // Counts items offered to the next stage since Reset; it stops at limit_, so it cannot wrap.
  std::uint32_t passed_ = 0;
};
