// MemoSelectView: the tap-and-hold menu of a node and its commands.
#include "views/MemoSelectView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <memory>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "ui/PopupMenu.h"
#include "views/MemoManager.h"
#include "views/TreeViewFileItem.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

namespace {

// Ties a menu command to the operation bit that its item is asked about. Only commands listed in
// the table have their enabled state set from the item; others keep the state the menu was built
// with.
struct ContextRow {
  int command;
  unsigned bit;
};
// The fixed rows of the tap-and-hold menu.
constexpr ContextRow kContextCommands[] = {
    {kCmdCut, kOpCut},
    {kCmdCopy, kOpCopy},
    {kCmdPaste, kOpPaste},
    {kCmdEncrypt, kOpEncrypt},
    {kCmdDecrypt, kOpDecrypt},
    {kCmdFind, kOpFind},
    {kCmdNewFolder, kOpNewFolder},
    {kCmdDelete, kOpDelete},
    {kCmdRename, kOpRename},
    {kCmdJumpToOriginal, kOpJumpOriginal},
    {kCmdOpenByExplorer, kOpExternalOpen},
};

}  // namespace

// The scroll area forwards this event from its viewport, so the position already suits itemAt.
// Accepting it keeps the event from going on to the parent widget.
void MemoSelectView::contextMenuEvent(QContextMenuEvent* event) {
  ShowContextMenu(event->pos());
  event->accept();
}

// A node without an item gives 0, and a container returns before the note bits are considered. An
// unencrypted file note with useSoftwareAssoc on gets kTreeMenuFile, kTreeMenuUseAssoc and
// kTreeMenuExternalOpen; encrypted, it loses the last.
unsigned MemoSelectView::ContextMenuFlags(TreeNode node) const {
  TreeViewItem* item = GetItem(node);
  if (!item) return 0;
  if (item->IsContainer()) return kTreeMenuFolder;
  unsigned flags = kTreeMenuFile;
  if (Property::Instance().useSoftwareAssoc) flags |= kTreeMenuUseAssoc;
  auto* file = dynamic_cast<TreeViewFileItem*>(item);
  if (file && !file->IsEncrypted()) flags |= kTreeMenuExternalOpen;
  return flags;
}

void MemoSelectView::ShowContextMenu(const QPoint& viewportPos) {
  TreeNode node = itemAt(viewportPos);
  TreeViewItem* item = GetItem(node);
  // Blank space and placeholder rows carry no item, so they get no menu.
  if (!item) return;
  std::unique_ptr<QMenu> menu(MenuBar::BuildTreeContextMenu(ContextMenuFlags(node), this));
  if (!menu) return;
  for (const ContextRow& c : kContextCommands) {
    if (QAction* action = FindMenuCommand(menu.get(), c.command)) {
      action->setEnabled(item->IsOperationEnabled(this, c.bit));
    }
  }
  QAction* chosen = RunPopupMenu(menu.get(), viewport()->mapToGlobal(viewportPos));
  // The command id is read out while the menu still exists, because the chosen action may be
  // destroyed with it. A dismissed menu or a disabled action gives 0, and nothing runs.
  const int command = chosen && chosen->isEnabled() ? CommandOf(chosen) : 0;
  menu.reset();
  if (command != 0) RunContextCommand(node, command);
}

// Copy, Cut, Paste and Rename check permission in the methods they call; jump, open, new folder
// and find check it here.
void MemoSelectView::RunContextCommand(TreeNode node, int command) {
  TreeViewItem* item = GetItem(node);
  if (!item) return;
  switch (command) {
    case kCmdJumpToOriginal:
      if (auto* file = dynamic_cast<TreeViewFileItem*>(item);
          file && item->IsOperationEnabled(this, kOpJumpOriginal)) {
        // A local copy, so the location does not depend on the link's item while ShowItemByURI
        // expands and selects nodes.
        const NoteURI target = file->GetURI();
        ShowItemByURI(target, true, false);
      }
      break;
    case kCmdOpenByExplorer:
      if (!item->IsOperationEnabled(this, kOpExternalOpen)) break;
      [[fallthrough]];
    case kCmdExtApp1:
    case kCmdExtApp2:
      // ExternalOpen receives the distance from kCmdOpenByExplorer: 0 for that command itself, the
      // id difference for the other two. Renumbering these ids changes what it is told to start.
      SelectNode(node);
      // Not shown when the program does not start: the menu has never said so.
      (void)item->ExternalOpen(memoManager_, this, command - kCmdOpenByExplorer);
      break;
    case kCmdEncrypt:
      EncryptItem(item);
      break;
    case kCmdDecrypt:
      DecryptItem(item);
      break;
    case kCmdDelete:
      DeleteItemCommand(item);
      break;
    case kCmdNewFolder:
      if (memoManager_ && item->IsOperationEnabled(this, kOpNewFolder)) {
        ModalScope modal;
        if (!memoManager_->NewFolder(this, item))
          ModalMessageBox(this, Msg(kMsgCreateFolderFailed), kCaptionError, MB_ICONERROR);
      }
      break;
    case kCmdCopy:
      Copy(item);
      break;
    case kCmdPaste:
      Paste();
      break;
    case kCmdCut:
      Cut(item);
      break;
    case kCmdFind:
      if (item->IsOperationEnabled(this, kOpFind)) {
        // The host is handed only the command id, so the node has to be current before the call.
        SelectNode(node);
        if (ViewHost* host = Host()) host->OnCommand(kCmdFind);
      }
      break;
    case kCmdRename:
      BeginLabelEdit(node);
      break;
    default:
      break;
  }
}
