// The virtual folder that the live filter narrows the tree to: it lists the
// notes the last run found, as links, and keeps them, so that collapsing and
// expanding it again shows them without another run. Nothing can be done
// with the folder itself.
#pragma once

#include <string>
#include <vector>

#include "store/NoteURI.h"
#include "views/TreeViewVirtualItem.h"

struct LiveFilterEntry {
  NoteURI uri;
  std::u16string title;
  int image = kImagePlainNote;
};

class TreeViewLiveFilterFolder : public TreeViewVirtualItem {
 public:
  void SetEntries(std::vector<LiveFilterEntry> entries) { entries_ = std::move(entries); }
  const std::vector<LiveFilterEntry>& Entries() const { return entries_; }

  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  [[nodiscard]] bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  [[nodiscard]] bool Expand(MemoSelectView* view) override;

 private:
  std::vector<LiveFilterEntry> entries_;
};
