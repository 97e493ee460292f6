// MemoSelectView: the folders it shows follow the disk. Every expanded
// folder node is watched (QFileSystemWatcher); when another program adds,
// removes or renames notes or folders there, the node's children are
// brought in line with the folder, keeping what is still there as it was
// (expansion, selection), and F5 does the same by hand for the selected
// folder.
#include <QFileSystemWatcher>
#include <QTimer>

#include <map>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/Strings.h"
#include "store/DirectoryList.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/QtStrings.h"
#include "views/ItemNode.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/TreeViewFileItem.h"
#include "views/TreeViewFolderItem.h"
#include "views/ViewSupport.h"

namespace {

// The reports of one outside change (a save is a new file and a rename, a
// folder copy many files) come in a burst; the folders are read once after.
constexpr int kRefreshDelayMs = 100;
// How soon a re-read put off by a dialog or menu is tried again.
constexpr int kBusyRetryMs = 500;

bool IsFolderNode(const MemoSelectView* view, TreeNode node) {
  return dynamic_cast<TreeViewFolderItem*>(view->GetItem(node)) != nullptr;
}

// A ".chs" note is named at random: its headline is inside the encrypted
// text, so a title needs the password.
bool HasRandomName(std::u16string_view uri) {
  return uri.size() >= 4 && WcsICmp(uri.substr(uri.size() - 4), u".chs") == 0;
}

// The labels from `top` (exclusive) down to `node`.
QStringList LabelsBelow(TreeNode top, TreeNode node) {
  QStringList labels;
  for (TreeNode n = node; n && n != top; n = n->parent()) labels.prepend(n->text(0));
  return labels;
}

TreeNode ChildLabelled(TreeNode parent, const QString& label) {
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == label) return parent->child(i);
  return nullptr;
}

}  // namespace

// What of a folder node's subtree the user has opened and selected, by
// labels below it, so that the node of the same folder under a new name
// can be shown the same way.
struct MemoSelectView::SubtreeState {
  bool expanded = false;
  std::vector<QStringList> expandedBelow;  // parents before children
  bool holdsSelection = false;
  QStringList selected;
};

QString MemoSelectView::WatchPathOf(TreeNode node) const {
  std::u16string path = RootFolder();
  path.append(u"\\");
  path.append(GetPathOfItem(node));
  QString host = HostPath(path);
  while (host.size() > 1 && host.endsWith(QLatin1Char('/'))) host.chop(1);
  return host;
}

void MemoSelectView::EnsureWatcher() {
  if (watcher_) return;
  watcher_ = new QFileSystemWatcher(this);
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshDelayMs);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
    if (!changedFolders_.contains(path)) changedFolders_ << path;
    refreshTimer_->start(kRefreshDelayMs);
  });
  connect(refreshTimer_, &QTimer::timeout, this, &MemoSelectView::RefreshChangedFolders);
}

void MemoSelectView::WatchFolder(TreeNode node) {
  if (!node || !node->isExpanded() || !IsFolderNode(this, node)) return;
  EnsureWatcher();
  const QString path = WatchPathOf(node);
  if (!watcher_->directories().contains(path)) watcher_->addPath(path);
}

void MemoSelectView::UnwatchFolder(TreeNode node) {
  if (!watcher_ || !node || !IsFolderNode(this, node)) return;
  const QStringList watched = watcher_->directories();
  if (watched.isEmpty()) return;
  if (node == noteRoot_) {
    watcher_->removePaths(watched);
    return;
  }
  const QString path = WatchPathOf(node);
  const QString inside = path + QLatin1Char('/');
  for (const QString& dir : watched)
    if (dir == path || dir.startsWith(inside)) watcher_->removePath(dir);
}

QStringList MemoSelectView::WatchedFolders() const {
  return watcher_ ? watcher_->directories() : QStringList();
}

TreeNode MemoSelectView::FolderNodeAt(const QString& hostPath) const {
  if (!noteRoot_) return nullptr;
  const QString top = WatchPathOf(noteRoot_);
  if (hostPath == top) return noteRoot_;
  const QString inside = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
  if (!hostPath.startsWith(inside)) return nullptr;
  TreeNode node = noteRoot_;
  for (const QString& name : hostPath.mid(inside.size()).split(QLatin1Char('/'))) {
    TreeNode child = ChildLabelled(node, name);
    if (!child || !IsFolderNode(this, child)) return nullptr;
    node = child;
  }
  return node;
}

void MemoSelectView::RefreshChangedFolders() {
  // Not behind a dialog, a menu or a label being edited: whoever opened it
  // may still hold the nodes a re-read would delete. Tried again later.
  if (InNestedInteraction() || IsEditingLabel()) {
    refreshTimer_->start(kBusyRetryMs);
    return;
  }
  QStringList paths = std::exchange(changedFolders_, {});
  // Parents first: a folder renamed inside a changed one is settled there.
  paths.sort();
  for (const QString& path : paths) {
    TreeNode node = FolderNodeAt(path);
    if (node && node->isExpanded()) {
      RefreshFolder(node, false);
    } else if (watcher_) {
      watcher_->removePath(path);
    }
  }
}

void MemoSelectView::RefreshSelectedFolder() {
  TreeNode node = currentItem();
  if (!node || !GetItem(node)) node = noteRoot_;
  if (node && !GetItem(node)->IsContainer()) node = node->parent();
  if (!node || !IsFolderNode(this, node)) return;
  RefreshFolder(node, true);
}

MemoSelectView::SubtreeState MemoSelectView::CaptureSubtree(TreeNode node) const {
  SubtreeState state;
  state.expanded = node->isExpanded();
  std::vector<TreeNode> pending{node};
  while (!pending.empty()) {
    TreeNode n = pending.back();
    pending.pop_back();
    for (int i = n->childCount() - 1; i >= 0; --i) {
      TreeNode child = n->child(i);
      if (child->isExpanded() && GetItem(child) && GetItem(child)->IsContainer()) {
        state.expandedBelow.push_back(LabelsBelow(node, child));
        pending.push_back(child);
      }
    }
  }
  for (TreeNode n = currentItem(); n; n = n->parent()) {
    if (n == node) {
      state.holdsSelection = true;
      state.selected = LabelsBelow(node, currentItem());
      break;
    }
  }
  return state;
}

void MemoSelectView::RestoreSubtree(TreeNode node, const SubtreeState& state) {
  if (state.expanded) ExpandNode(node);
  auto find = [node](const QStringList& labels) {
    TreeNode n = node;
    for (const QString& label : labels) {
      n = n ? ChildLabelled(n, label) : nullptr;
    }
    return n;
  };
  if (node->isExpanded()) {
    for (const QStringList& labels : state.expandedBelow)
      if (TreeNode n = find(labels)) ExpandNode(n);
  }
  if (state.holdsSelection) {
    TreeNode selected = find(state.selected);
    SelectNode(selected ? selected : node);
  }
}

bool MemoSelectView::RefreshFolder(TreeNode node, bool byHand) {
  if (!node || !IsFolderNode(this, node)) return false;
  if (!node->isExpanded()) {
    // Nothing of it is shown; by hand it is opened, which reads it.
    if (byHand) ExpandNode(node);
    return true;
  }
  std::u16string prefix;
  if (!GetURIString(prefix, node)) return false;
  // What an interrupted save left here is offered back, as when a folder is
  // opened; only by hand: a watcher's report may be the temporary file of
  // another program's save that is still going on.
  if (byHand) {
    if (NoteURI folder; folder.Init(prefix)) (void)Repository::Instance().RecoverLeftovers(folder);
  }
  std::u16string pattern = RootFolder();
  pattern.append(u"\\");
  pattern.append(GetPathOfItem(node));
  pattern.append(u"*.*");
  DirectoryList list;
  if (!list.Init(DirectoryList::kMakeURI, prefix) || !list.Load(pattern)) return false;

  // The children shown now, by what they stand for on disk: a folder by its
  // name, a note by its location.
  std::map<std::u16string, TreeNode> shownFolders;
  std::map<std::u16string, TreeNode> shownNotes;
  for (int i = 0; i < node->childCount(); ++i) {
    TreeNode child = node->child(i);
    TreeViewItem* item = GetItem(child);
    if (!item) continue;
    if (IsFolderNode(this, child)) {
      shownFolders.emplace(FromQ(child->text(0)), child);
    } else if (auto* file = dynamic_cast<TreeViewFileItem*>(item)) {
      shownNotes.emplace(std::u16string(file->GetURI().View()), child);
    }
  }
  std::vector<std::u16string> newFolders;
  std::vector<std::u16string> newNotes;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.IsFolder(i)) {
      const std::u16string name(list.GetFileName(i));
      if (shownFolders.erase(name) == 0) newFolders.push_back(name);
    } else {
      const std::u16string uri(list.GetURI(i));
      if (shownNotes.erase(uri) == 0) newNotes.push_back(uri);
    }
  }
  // What is left in the maps is gone from disk.
  if (shownFolders.empty() && shownNotes.empty() && newFolders.empty() && newNotes.empty()) {
    return true;
  }

  // One folder gone and one come in the same change is a rename: the new
  // node is opened as the old one was and takes the selection it held.
  const bool folderRenamed = shownFolders.size() == 1 && newFolders.size() == 1;
  SubtreeState renamedState;
  std::u16string oldFolderUri;
  if (folderRenamed) {
    TreeNode old = shownFolders.begin()->second;
    renamedState = CaptureSubtree(old);
    (void)GetURIString(oldFolderUri, old);
  }
  // A note gone and one come while the gone one was selected: the
  // selection goes to the new one.
  TreeNode selected = currentItem();
  const bool noteRenamed = shownNotes.size() == 1 && newNotes.size() == 1;
  const bool selectedNoteRenamed = noteRenamed && shownNotes.begin()->second == selected;
  const std::u16string oldNoteUri = noteRenamed ? shownNotes.begin()->first : u"";

  for (const auto& [name, child] : shownFolders) DeleteItem(child);
  for (const auto& [uri, child] : shownNotes) DeleteItem(child);

  for (const std::u16string& name : newFolders) {
    TreeNode added = InsertContainerItem(node, name, new TreeViewFolderItem, false);
    if (added && folderRenamed) {
      RestoreSubtree(added, renamedState);
      std::u16string newUri;
      if (memoManager_ && GetURIString(newUri, added))
        memoManager_->FollowMove(oldFolderUri, newUri);
    }
  }
  PasswordManager* passwords = memoManager_ ? memoManager_->GetPasswordManager() : nullptr;
  for (const std::u16string& uriText : newNotes) {
    NoteURI uri;
    if (!uri.Init(uriText)) continue;
    // The watcher never makes the program ask for a password: a note under
    // a random name waits for F5 or the next opening of its folder.
    if (!byHand && HasRandomName(uriText) && !(passwords && passwords->HasPassword())) continue;
    std::u16string headline;
    if (!Repository::Instance().GetHeadline(uri, headline)) continue;
    TreeNode added = InsertNoteItem(node, uri, headline, false, false);
    if (added && noteRenamed) {
      if (selectedNoteRenamed) SelectNode(added);
      if (memoManager_) memoManager_->FollowMove(oldNoteUri, uriText);
    }
  }
  // An open folder with nothing in it is shown closed, as when it is opened.
  if (node->childCount() == 0) CollapseNode(node);
  return true;
}
