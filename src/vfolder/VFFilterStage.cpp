/*
 * Writes end tags down the chain by recursion until one fails or no stage follows, and fetches
 * kind labels.
 */
#include "vfolder/VFFilterStage.h"

#include "settings/MessageTable.h"
#include "vfolder/VFXmlWriter.h"

bool VFFilterStage::WriteEndTag(DiskFile& file) const {
  if (!WriteXmlPieces(file, {endTag_})) return false;
  return next_ ? next_->WriteEndTag(file) : true;
}

const char16_t* VFFilterStage::KindLabel() const {
  return MessageTable::Instance().Get(kindMessage_);
}
