#include "views/TreeViewVirtualFolder.h"

#include <QTreeWidgetItem>

#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "views/MemoSelectView.h"
#include "views/ViewSupport.h"

bool TreeViewVirtualFolder::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  return op == kOpNewMemo;
}

int TreeViewVirtualFolder::GetIcon(MemoSelectView* view, unsigned state) const {
  if (state & kIconInserting) return kImageVFolder;
  return ShownExpanded(view, state) ? kImageVFolderOpen : kImageVFolder;
}

bool TreeViewVirtualFolder::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  if (!GetItemHandle()) return false;
  part = FromQ(GetItemHandle()->text(0));
  return true;
}

bool TreeViewVirtualFolder::Expand(MemoSelectView* view) {
  if (!head_ || !collector_) return false;
  auto* source = dynamic_cast<VFFolderSource*>(head_.get());
  if (!source) return false;
  if (!head_->Reset()) return false;
  if (!source->Run()) return false;
  if (!head_->Finish()) return false;
  bool ok = true;
  for (VFNoteItemPtr& entry : collector_->Items()) {
    if (!entry || !entry->note) continue;
    std::unique_ptr<MemoNote> note = std::move(entry->note);
    NoteURI uri;
    if (!note->GetURI(uri)) {
      ok = false;
      break;
    }
    if (!view->InsertNoteItem(GetItemHandle(), uri, entry->title, true, true)) {
      ok = false;
      break;
    }
  }
  collector_->Clear();
  return ok;
}
