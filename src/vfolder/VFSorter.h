// Holds every item of a run and passes them on sorted when the run ends.
#pragma once

#include <string_view>
#include <vector>

#include "settings/MessageIds.h"
#include "vfolder/VFFilterStage.h"

// The eight orders, with the values the definition file and the dialogs use.
enum SortKind : int {
  kSortFileNameAsc = 1,
  kSortFileNameDsc = 2,
  kSortLastUpdateAsc = 3,
  kSortLastUpdateDsc = 4,
  kSortCreateDateAsc = 5,
  kSortCreateDateDsc = 6,
  kSortFileSizeAsc = 7,
  kSortFileSizeDsc = 8,
};

bool IsValidSortKind(int kind);
// "filename_asc" ... "filesize_dsc"; empty for an invalid kind.
std::u16string_view SortKindKeyword(int kind);
// Matches the keyword without regard to case; false for any other text.
bool SortKindFromKeyword(std::u16string_view keyword, SortKind& kind);
// The dialogs' text of the kind (messages 101 to 108); nullptr when invalid.
const char16_t* SortKindText(int kind);

class VFSorter : public VFFilterStage {
 public:
  VFSorter() : VFFilterStage(u"</sort>\n", kMsgSortKind) {}
  // Any value is stored; an invalid one makes Finish, ConditionLabel and
  // WriteStartTag fail with ERROR_INVALID_DATA.
  bool Init(int kind);
  int GetKind() const { return kind_; }

  [[nodiscard]] bool Reset() override;
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] bool Finish() override;
  // Only the name sorts go without the times and sizes.
  bool NeedsFileFacts() const override;
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

 private:
  int kind_ = 0;
  std::vector<VFNoteItemPtr> held_;
};
