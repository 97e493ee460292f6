// MemoSelectView: nodes by location and by path, and the updates that find
// a note's node by its old location.
#include "views/MemoSelectView.h"

#include "foundation/Strings.h"
#include "store/NoteURI.h"
#include "store/NoteURIIterator.h"
#include "store/Repository.h"
#include "ui/QtStrings.h"
#include "views/ItemNode.h"
#include "views/TreeViewFileItem.h"
#include "views/TreeViewFileLink.h"

namespace {

bool StartsWithNoCase(std::u16string_view label, std::u16string_view prefix) {
  return label.size() >= prefix.size() && WcsICmp(label.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

bool MemoSelectView::GetURIString(std::u16string& uri, TreeNode node) const {
  if (!node) node = currentItem();
  TreeViewItem* item = GetItem(node);
  if (!item) return false;
  auto* self = const_cast<MemoSelectView*>(this);
  if (!item->IsContainer()) return item->GetLocationPart(self, uri);
  std::u16string path;
  for (TreeNode n = node; n; n = n->parent()) {
    TreeViewItem* nodeItem = GetItem(n);
    std::u16string part;
    if (!nodeItem || !nodeItem->GetLocationPart(self, part)) return false;
    if (part.size() > static_cast<std::size_t>(kMaxLabel)) part.resize(kMaxLabel);
    path.insert(0, part + u"/");
  }
  uri = u"nerlo://" + path;
  return true;
}

bool MemoSelectView::GetURI(NoteURI& uri, TreeNode node) const {
  std::u16string text;
  if (!GetURIString(text, node)) return false;
  return uri.Init(text);
}

std::u16string MemoSelectView::GetPathOfItem(TreeNode node) const {
  std::u16string path;
  for (TreeNode n = node; n && n->parent(); n = n->parent()) {
    std::u16string label = FromQ(n->text(0));
    if (label.size() > static_cast<std::size_t>(kMaxLabel)) label.resize(kMaxLabel);
    path.insert(0, label + u"\\");
  }
  if (path.size() > static_cast<std::size_t>(kMaxLabel)) path.resize(kMaxLabel);
  return path;
}

TreeNode MemoSelectView::GetCurrentFolder(std::u16string& path, TreeViewItem* item) const {
  TreeNode node = item ? item->GetItemHandle() : currentItem();
  if (!node || !GetItem(node)) {
    path.clear();
    return topLevelItem(0);
  }
  if (!GetItem(node)->IsContainer() && node->parent()) node = node->parent();
  path = GetPathOfItem(node);
  return node;
}

TreeNode MemoSelectView::TopNodeFor(std::u16string_view repository) const {
  if (repository == u"default") return noteRoot_;
  if (repository == u"@vfolder") return virtualRoot_;
  return nullptr;
}

TreeNode MemoSelectView::FindChildByPrefix(TreeNode node, std::u16string_view segment) const {
  for (int i = 0; i < node->childCount(); ++i) {
    TreeNode child = node->child(i);
    if (!GetItem(child)) continue;
    if (StartsWithNoCase(FromQ(child->text(0)), segment)) return child;
  }
  return nullptr;
}

TreeNode MemoSelectView::FindItemByURI(std::u16string_view uriText) const {
  NoteURI uri;
  if (!uri.Init(uriText)) return nullptr;
  TreeNode current = TopNodeFor(uri.GetRepositoryName());
  if (!current) return nullptr;
  NoteURIIterator it(uri);
  if (!it.Init()) return nullptr;
  for (it.First(); it.Current(); it.Next()) {
    std::u16string_view segment(it.Current());
    if (it.IsLeaf() && segment.size() > 3) segment.remove_suffix(4);
    TreeNode child = FindChildByPrefix(current, segment);
    if (child) current = child;
  }
  return current;
}

TreeNode MemoSelectView::ShowItemByURI(const NoteURI& uri, bool select, bool open) {
  TreeNode current = TopNodeFor(uri.GetRepositoryName());
  if (!current) return nullptr;
  ExpandNode(current);
  if (select) SelectNode(current);
  NoteURIIterator it(uri);
  if (!it.Init()) return nullptr;
  TreeNode lastFound = nullptr;
  for (it.First(); it.Current(); it.Next()) {
    std::u16string segment(it.Current());
    TreeNode child = nullptr;
    if (it.IsLeaf()) {
      std::u16string headline;
      if (!Repository::Instance().GetHeadline(uri, headline)) return nullptr;
      child = FindChildByPrefix(current, headline);
    } else {
      child = FindChildByPrefix(current, segment);
    }
    if (!child) continue;
    current = child;
    lastFound = child;
    if (GetItem(child)->IsContainer()) ExpandNode(child);
  }
  if (select) {
    SelectNode(current);
    // A node selected for the user (a search's match, a bookmark) must be
    // in sight, not somewhere below the fold of a long folder.
    scrollToItem(current);
  }
  // A note that cannot be read says so in the editor.
  if (lastFound) (void)GetItem(lastFound)->OpenNote(this, open ? 1u : 0u);
  return current;
}

TreeNode MemoSelectView::ShowItemByPath(std::u16string_view path, bool select, bool open) {
  NoteURI uri;
  if (!uri.InitByNotePath(path)) return nullptr;
  return ShowItemByURI(uri, select, open);
}

bool MemoSelectView::UpdateNoteItem(std::u16string_view oldUri, const NoteURI& newUri,
                                    std::u16string_view label) {
  TreeNode node = FindItemByURI(oldUri);
  // FindItemByURI stops at the deepest node it reaches; only the note's own
  // node may be replaced, never the folder it stopped at.
  auto* item = dynamic_cast<TreeViewFileItem*>(GetItem(node));
  if (!item || WcsICmp(item->GetURI().View(), oldUri) != 0) return true;
  if (newUri.View() != oldUri) {
    TreeNode parent = node->parent();
    const bool wasLink = dynamic_cast<TreeViewFileLink*>(item) != nullptr;
    setCurrentItem(nullptr);
    DeleteItem(node);
    node = InsertNoteItem(parent, newUri, label, false, wasLink);
    if (!node) return false;
  }
  // A note saved for the first time into a folder that was empty sits in a
  // collapsed folder; the selection must be visible, so the folder is listed
  // (the file exists now) and the note found there again.
  TreeNode parent = node->parent();
  if (parent && !parent->isExpanded()) {
    ExpandNode(parent);
    auto* found = dynamic_cast<TreeViewFileItem*>(GetItem(FindItemByURI(newUri.View())));
    if (!found || WcsICmp(found->GetURI().View(), newUri.View()) != 0) return true;
    node = found->GetItemHandle();
  }
  SelectNode(node);
  return true;
}

bool MemoSelectView::UpdateItemStatusNotify(TreeViewItem* item, std::u16string_view label) {
  ItemNode* node = AsNode(item ? item->GetItemHandle() : nullptr);
  if (!node || node->Item() != item) return false;
  TreeNode parent = node->parent();
  // The item lives on in the new node, and so does its Cut or Copy mark.
  node->Release();
  const bool wasClipboard = clipboardItem_ == item;
  const int mode = clipboardMode_;
  DeleteItem(node);
  if (wasClipboard) {
    clipboardItem_ = item;
    clipboardMode_ = mode;
  }
  TreeNode fresh = MakeNode(parent, label, item, item->GetIcon(this, kIconInserting), false);
  if (!fresh) {
    if (clipboardItem_ == item) clipboardItem_ = nullptr;
    delete item;
    return false;
  }
  if (wasClipboard) SetItemIcon(item, kIconMarked);
  SelectNode(fresh);
  return true;
}
