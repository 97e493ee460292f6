#include "vfolder/VFAgeFilter.h"

#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "vfolder/VFStageDialogs.h"
#include "vfolder/VFXmlWriter.h"

bool VFAgeFilter::Init(std::uint32_t days, bool newer) {
  days_ = days;
  newer_ = newer;
  // File times are UTC, so the reference is taken from the UTC clock: a
  // local-time reference would be off by the time zone's offset and let
  // notes written up to that many hours ago (or ahead) through as "newer".
  // A span reaching back before the earliest time (1601) stops there
  // instead of wrapping round to a time far in the future: "newer" then
  // passes every note and "older" none.
  const std::uint64_t now = GetSystemTimeAsFileTime();
  referenceTime_ =
      days > now / kTicksPerDay ? 0 : now - static_cast<std::uint64_t>(days) * kTicksPerDay;
  return true;
}

bool VFAgeFilter::Accept(VFNoteItemPtr& item) {
  const std::uint64_t written = item->lastWriteTime;
  const bool pass = newer_ ? written > referenceTime_ : written < referenceTime_;
  if (pass) return PassOn(item);
  item.reset();
  return true;
}

VFChainPtr VFAgeFilter::CopyStage() const {
  auto* stage = new VFAgeFilter;
  VFChainPtr copy(stage);
  // The reference time is kept, not taken again.
  stage->days_ = days_;
  stage->newer_ = newer_;
  stage->referenceTime_ = referenceTime_;
  return copy;
}

bool VFAgeFilter::WriteOwnStartTag(DiskFile& file) const {
  return WriteXmlPieces(file, {u"<timestamp days=\"", ToU16(static_cast<std::int32_t>(days_)),
                               u"\"", newer_ ? u" newer='True'" : u" older='True'", u">\n"});
}

bool VFAgeFilter::ConditionLabel(std::u16string& text) const {
  text = FormatW(Msg(newer_ ? kMsgNewerThanDays : kMsgOlderThanDays),
                 {static_cast<long long>(static_cast<std::int32_t>(days_))});
  return true;
}

bool VFAgeFilter::EditSettings(void* parent) {
  const VFStageDialogs& dialogs = GetVFStageDialogs();
  if (!dialogs.editAge) return false;
  std::uint32_t days = days_;
  bool newer = newer_;
  if (!dialogs.editAge(parent, days, newer)) return false;
  return Init(days, newer);
}
