/*
 * Carries the calls of a run down the linked stages by recursion. At the last stage Reset and
 * Finish simply succeed, while PassOn fails with ERROR_INVALID_DATA.
 */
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

VFChainPtr VFStream::Duplicate(VFCollector*& collector) const {
  collector = nullptr;
  VFChainPtr copy = CopyStage();
  if (!copy || !next_) return copy;
  VFChainPtr rest = next_->Duplicate(collector);
  if (!rest) return nullptr;
  // Only here does the first copy take over the rest; when the rest fails, `copy` is still alone
  // and its pointer destroys it.
  copy->SetNext(rest.release());
  return copy;
}

bool VFStream::WriteStartTag(DiskFile& file) const {
  return (!next_ || next_->WriteStartTag(file)) && WriteOwnStartTag(file);
}
