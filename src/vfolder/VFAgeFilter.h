// Passes the items whose note was last written after (newer) or before
// (older) a reference time fixed when the stage is configured: `days` days
// before that moment. An equal time passes neither way.
#pragma once

#include <cstdint>

#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "vfolder/VFFilterStage.h"

class VFAgeFilter : public VFFilterStage {
 public:
  VFAgeFilter() : VFFilterStage(u"</timestamp>\n", kMsgAgeFilterKind) {}
  static constexpr std::uint64_t kTicksPerDay = 864000000000ull;

  // Sets both and takes the reference time from the local clock now.
  bool Init(std::uint32_t days, bool newer);
  std::uint32_t GetDays() const { return days_; }
  bool IsNewer() const { return newer_; }
  FILETIME GetReferenceTime() const { return referenceTime_; }

  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  bool NeedsFileFacts() const override { return true; }
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  bool newer_ = true;
  std::uint32_t days_ = 0;
  FILETIME referenceTime_ = 0;
};
