#include "vfolder/VFStream.h"

#include "platform/Win32.h"

void DestroyChain(VFStream* head) {
  if (!head) return;
  head->ReleaseDownstream();
  delete head;
}

VFStream::~VFStream() = default;

void VFStream::ReleaseDownstream() {
  if (!next_) return;
  next_->ReleaseDownstream();
  delete next_;
  next_ = nullptr;
}

bool VFStream::Reset() { return next_ ? next_->Reset() : true; }

bool VFStream::Finish() { return next_ ? next_->Finish() : true; }

bool VFStream::NeedsFileFacts() const { return next_ && next_->NeedsFileFacts(); }

bool VFStream::PassOn(VFNoteItemPtr& item) {
  if (!next_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return next_->Accept(item);
}

bool VFStream::DuplicateDownstream(VFStream& copy, VFCollector*& collector) const {
  collector = nullptr;
  if (!next_) return true;
  VFChainPtr rest = next_->Duplicate(collector);
  if (!rest) return false;
  copy.SetNext(rest.release());
  return true;
}
