/*
 * Lets the first limit_ items of a run through and swallows the rest; the limit can also be
 * copied, written out, labelled and edited.
 */
#include "vfolder/VFCountLimit.h"

#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "vfolder/VFStageDialogs.h"
#include "vfolder/VFXmlWriter.h"

bool VFCountLimit::Init(std::uint32_t limit) {
  limit_ = limit;
  return true;
}

bool VFCountLimit::Reset() {
  passed_ = 0;
  return VFStream::Reset();
}

bool VFCountLimit::Accept(VFNoteItemPtr& item) {
  if (passed_ < limit_) {
    ++passed_;
    return PassOn(item);
  }
  // With a limit of 2, the third item is destroyed here but still reported as accepted, because
  // false would end the source's walk as a failure.
  item.reset();
  return true;
}

VFChainPtr VFCountLimit::CopyStage() const {
  VFChainPtr copy(new VFCountLimit);
  static_cast<VFCountLimit&>(*copy).limit_ = limit_;
  return copy;
}

bool VFCountLimit::WriteOwnStartTag(DiskFile& file) const {
  // "%d": the count as the signed number the reader converts back.
  return WriteXmlPieces(file,
                        {u"<limit number=\"", ToU16(static_cast<std::int32_t>(limit_)), u"\">\n"});
}

bool VFCountLimit::ConditionLabel(std::u16string& text) const {
  text = FormatW(Msg(kMsgItemCount), {static_cast<long long>(static_cast<std::int32_t>(limit_))});
  return true;
}

bool VFCountLimit::EditSettings(void* parent) {
  const VFStageDialogs& dialogs = GetVFStageDialogs();
  if (!dialogs.editCount) return false;
  // The dialog works on a local value, so limit_ stays as it was when the dialog returns false.
  std::uint32_t limit = limit_;
  if (!dialogs.editCount(parent, limit)) return false;
  return Init(limit);
}
