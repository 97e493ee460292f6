/*
 * Sorts the items of a run by name, write time, creation time or size. Reset empties the store,
 * Accept keeps each item without passing it on, and Finish sorts the lot, sends it to the next
 * stage and only then ends the run there. One number, the kind, selects the comparison, the
 * keyword in the definition file and the dialog text; it is stored unchecked and tested where it
 * is used.
 */
#include "vfolder/VFSorter.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "vfolder/VFStageDialogs.h"
#include "vfolder/VFXmlWriter.h"

namespace {

// In the order of SortKind, whose values start at 1: kind 4 is entry 3, lastupdate_dsc.
constexpr std::u16string_view kKeywords[] = {
    u"filename_asc",   u"filename_dsc",   u"lastupdate_asc", u"lastupdate_dsc",
    u"createdate_asc", u"createdate_dsc", u"filesize_asc",   u"filesize_dsc",
};

// -1, 0 or +1, comparing unsigned 64-bit keys.
int Compare64(std::uint64_t a, std::uint64_t b) { return a == b ? 0 : (a < b ? -1 : 1); }

// The comparison of the kind as a three-way result on two items. Each key's
// descending kind follows its ascending one and compares the items the other
// way round.
int CompareItems(int kind, const VFNoteItem& a, const VFNoteItem& b) {
  // Even kinds are the descending ones: kind 6 swaps the two items and is then compared as kind 5,
  // by creation time.
  const bool descending = kind % 2 == 0;
  const VFNoteItem& first = descending ? b : a;
  const VFNoteItem& second = descending ? a : b;
  switch (descending ? kind - 1 : kind) {
    case kSortFileNameAsc:
      return WcsICmp(first.title, second.title);
    case kSortLastUpdateAsc:
      return Compare64(first.lastWriteTime, second.lastWriteTime);
    case kSortCreateDateAsc:
      return Compare64(first.creationTime, second.creationTime);
    case kSortFileSizeAsc:
      return Compare64(first.size, second.size);
    default:
      return 0;
  }
}

}  // namespace

bool IsValidSortKind(int kind) { return kind >= kSortFileNameAsc && kind <= kSortFileSizeDsc; }

std::u16string_view SortKindKeyword(int kind) {
  return IsValidSortKind(kind) ? kKeywords[kind - 1] : std::u16string_view();
}

bool SortKindFromKeyword(std::u16string_view keyword, SortKind& kind) {
  for (int i = 0; i < 8; ++i) {
    if (EqualsNoCase(keyword, kKeywords[i])) {
      kind = static_cast<SortKind>(i + 1);
      return true;
    }
  }
  // `kind` is written only on a match, so the caller's value survives an unknown keyword.
  return false;
}

const char16_t* SortKindText(int kind) {
  return IsValidSortKind(kind) ? MessageTable::Instance().Get(kMsgSortFirst + kind - 1) : nullptr;
}

bool VFSorter::Init(int kind) {
  kind_ = kind;
  held_.clear();
  held_.reserve(100);
  return true;
}

bool VFSorter::NeedsFileFacts() const {
  return (kind_ != kSortFileNameAsc && kind_ != kSortFileNameDsc) || VFStream::NeedsFileFacts();
}

bool VFSorter::Reset() {
  // Whatever a failed run left here was never passed on and is destroyed.
  held_.clear();
  held_.reserve(100);
  return VFStream::Reset();
}

bool VFSorter::Accept(VFNoteItemPtr& item) {
  held_.push_back(std::move(item));
  return true;
}

bool VFSorter::Finish() {
  // Tested before the sort, because CompareItems calls all items equal for an invalid kind and
  // they would go on unsorted.
  if (!IsValidSortKind(kind_)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const int kind = kind_;
  // Not stable: items with equal keys come out in no defined order.
  std::sort(held_.begin(), held_.end(), [kind](const VFNoteItemPtr& a, const VFNoteItemPtr& b) {
    return CompareItems(kind, *a, *b) < 0;
  });
  for (VFNoteItemPtr& item : held_) {
    // After a failure the items not yet passed on stay in held_ until the next Reset or Init, or
    // the destructor.
    if (!PassOn(item)) return false;
  }
  held_.clear();
  return VFStream::Finish();
}

VFChainPtr VFSorter::CopyStage() const {
  auto* stage = new VFSorter;
  VFChainPtr copy(stage);
  stage->Init(kind_);
  return copy;
}

bool VFSorter::WriteOwnStartTag(DiskFile& file) const {
  if (!IsValidSortKind(kind_)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return WriteXmlPieces(file, {u"<sort func=\"", SortKindKeyword(kind_), u"\">\n"});
}

bool VFSorter::ConditionLabel(std::u16string& text) const {
  const char16_t* label = SortKindText(kind_);
  if (!label) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  text = label;
  return true;
}

bool VFSorter::EditSettings(void* parent) {
  const VFStageDialogs& dialogs = GetVFStageDialogs();
  if (!dialogs.editSort) return false;
  int kind = kind_;
  // The dialog works on a copy, so a cancelled one leaves the stage's kind as it was.
  if (!dialogs.editSort(parent, kind)) return false;
  kind_ = kind;
  return true;
}
