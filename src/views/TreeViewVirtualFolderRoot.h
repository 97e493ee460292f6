// The top of the virtual folders: lists one node per definition of the
// VFManager.
#pragma once

#include "vfolder/VFDefinition.h"
#include "views/TreeViewVirtualItem.h"

class VFManager;

class TreeViewVirtualFolderRoot : public TreeViewVirtualItem, public VFDefinitionSink {
 public:
  explicit TreeViewVirtualFolderRoot(VFManager* manager) : vfManager_(manager) {}

  VFManager* GetVFManager() const { return vfManager_; }

  [[nodiscard]] bool IsOperationEnabled(MemoSelectView* view, unsigned op) const override;
  [[nodiscard]] bool GetLocationPart(MemoSelectView* view, std::u16string& part) const override;
  [[nodiscard]] bool Expand(MemoSelectView* view) override;

  // A definition read or copied by the VFManager: appended as a virtual
  // folder node. Only valid while a view is set (during Expand or
  // MemoSelectView::AddVirtualFolder).
  [[nodiscard]] bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                                  VFCollector* collector) override;
  void SetSinkView(MemoSelectView* view) { sinkView_ = view; }

 private:
  VFManager* vfManager_;
  MemoSelectView* sinkView_ = nullptr;
};
