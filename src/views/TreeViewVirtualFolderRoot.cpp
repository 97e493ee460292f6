/*
 * Expand lends its view to OnDefinition for one VFManager enumeration, during which each
 * definition reported becomes a child node that takes over the filter chain.
 */
#include "views/TreeViewVirtualFolderRoot.h"

#include "vfolder/VFManager.h"
#include "views/MemoSelectView.h"

bool TreeViewVirtualFolderRoot::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  return op == kOpNewMemo;
}

bool TreeViewVirtualFolderRoot::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  part.assign(u"@vfolder");
  return true;
}

bool TreeViewVirtualFolderRoot::Expand(MemoSelectView* view) {
  if (!vfManager_) return false;
  sinkView_ = view;
  bool ok = vfManager_->Enumerate(*this);
  // Without this reset OnDefinition would go on inserting through a view that may since have gone.
  sinkView_ = nullptr;
  return ok;
}

bool TreeViewVirtualFolderRoot::OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                                             VFCollector* collector) {
  (void)saved;
  if (!sinkView_ || !GetItemHandle()) return false;
  return sinkView_->InsertVirtualFolder(GetItemHandle(), name, std::move(head), collector) !=
         nullptr;
}
