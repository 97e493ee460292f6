// One virtual folder: expanding it runs its filter chain and lists the notes
// that come out as links.
#pragma once

#include "vfolder/VFStream.h"
#include "views/TreeViewVirtualItem.h"

class VFCollector;

class TreeViewVirtualFolder : public TreeViewVirtualItem {
 public:
  TreeViewVirtualFolder(VFChainPtr head, VFCollector* collector)
      : head_(std::move(head)), collector_(collector) {}

  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  [[nodiscard]] bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  [[nodiscard]] bool Expand(MemoSelectView* view) override;

 private:
  VFChainPtr head_;  // destroys the whole chain with the item
  VFCollector* collector_;
};
