// What the four filter stages (find, count limit, age, sort) share: each is
// written as one element of vfolder.xml around the stages after it, and is
// listed in the settings dialog under the label of its kind.
#pragma once

#include <string_view>

#include "vfolder/VFStream.h"

class VFFilterStage : public VFStream {
 public:
  // The element's end tag, then those of the stages after it.
  [[nodiscard]] bool WriteEndTag(DiskFile& file) const final;
  const char16_t* KindLabel() const final;

 protected:
  // `endTag`: a literal such as u"</grep>\n"; `kindMessage`: the message
  // that names the kind.
  VFFilterStage(std::u16string_view endTag, int kindMessage)
      : endTag_(endTag), kindMessage_(kindMessage) {}

 private:
  std::u16string_view endTag_;
  int kindMessage_;
};
