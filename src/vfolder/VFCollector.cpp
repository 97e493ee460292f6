#include "vfolder/VFCollector.h"

bool VFCollector::Init() {
  items_.clear();
  items_.reserve(100);
  return true;
}

bool VFCollector::Reset() {
  // Items left by a failed run are destroyed here.
  items_.clear();
  items_.reserve(100);
  return true;
}

bool VFCollector::Accept(VFNoteItemPtr& item) {
  items_.push_back(std::move(item));
  return true;
}

VFChainPtr VFCollector::Duplicate(VFCollector*& collector) const {
  auto copy = new VFCollector;
  copy->Init();
  collector = copy;
  return VFChainPtr(copy);
}

bool VFCollector::WriteStartTag(DiskFile&) const { return true; }
bool VFCollector::WriteEndTag(DiskFile&) const { return true; }
bool VFCollector::ConditionLabel(std::u16string&) const { return false; }
bool VFCollector::EditSettings(void*) { return false; }
