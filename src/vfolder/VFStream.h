// One stage of a virtual folder's filter chain. A chain is owned through its
// first stage: a stage's destructor never destroys the stages after it;
// ReleaseDownstream does. VFChainPtr owns a whole chain that way.
#pragma once

#include <memory>
#include <string>

#include "foundation/NonCopyable.h"
#include "vfolder/VFNoteItem.h"

class DiskFile;
class VFCollector;
class VFStream;

// Destroys a whole chain: ReleaseDownstream on the first stage, then the
// first stage itself.
void DestroyChain(VFStream* head);
struct VFChainDeleter {
  void operator()(VFStream* head) const { DestroyChain(head); }
};
using VFChainPtr = std::unique_ptr<VFStream, VFChainDeleter>;

class VFStream : NonCopyable {
 public:
  // Destroys the stage's own data, never the downstream stages.
  virtual ~VFStream();

  // Links the downstream stage (borrowed until ReleaseDownstream destroys
  // it); the previous one is not destroyed.
  bool SetNext(VFStream* next) {
    next_ = next;
    return true;
  }
  VFStream* GetNext() const { return next_; }

  // Destroys every stage after this one.
  virtual void ReleaseDownstream();
  // Clears the per-run state and passes the call on.
  [[nodiscard]] virtual bool Reset();
  // Offers an item. True: the item was taken (passed on, held or dropped);
  // `item` is then empty. False: the run fails and `item`, when it still
  // holds the item, belongs to the caller.
  [[nodiscard]] virtual bool Accept(VFNoteItemPtr& item) = 0;
  // Ends a run: stages that hold items pass them on, then the call goes on.
  [[nodiscard]] virtual bool Finish();
  // Whether this stage or one after it reads an item's times or size; the
  // source looks them up only then.
  virtual bool NeedsFileFacts() const;
  // A copy of this stage (CopyStage) and of every stage after it; the new
  // chain's collector goes to `collector`. nullptr (nothing kept) when a
  // copy fails. The collector, the end of every chain, names itself.
  [[nodiscard]] virtual VFChainPtr Duplicate(VFCollector*& collector) const;
  // What Duplicate copies of each stage: its own settings, linked to
  // nothing; nullptr when the copy cannot be made.
  [[nodiscard]] virtual VFChainPtr CopyStage() const = 0;
  // The definition file's elements: start tags from the outermost filter
  // inwards (the stages after this one write theirs before this one's own,
  // WriteOwnStartTag), end tags from the innermost outwards.
  [[nodiscard]] bool WriteStartTag(DiskFile& file) const;
  [[nodiscard]] virtual bool WriteOwnStartTag(DiskFile& file) const = 0;
  [[nodiscard]] virtual bool WriteEndTag(DiskFile& file) const = 0;
  // The texts of the dialogs' filter list; nullptr / false for the source
  // and the collector.
  virtual const char16_t* KindLabel() const = 0;
  [[nodiscard]] virtual bool ConditionLabel(std::u16string& text) const = 0;
  // Opens the stage's dialog with its settings; true when the user confirmed
  // and the stage changed. `parent` is the dialog's parent window.
  [[nodiscard]] virtual bool EditSettings(void* parent) = 0;

 protected:
  // Passes an item to the next stage; false without one.
  [[nodiscard]] bool PassOn(VFNoteItemPtr& item);

  VFStream* next_ = nullptr;
};
