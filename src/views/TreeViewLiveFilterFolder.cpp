#include "views/TreeViewLiveFilterFolder.h"

#include "views/MemoSelectView.h"

bool TreeViewLiveFilterFolder::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  (void)op;
  return false;
}

bool TreeViewLiveFilterFolder::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  // Under no repository: nothing can be made, pasted or found in it.
  part.assign(u"@filter");
  return true;
}

bool TreeViewLiveFilterFolder::Expand(MemoSelectView* view) {
  return view->InsertFilterLinks(GetItemHandle(), entries_);
}
