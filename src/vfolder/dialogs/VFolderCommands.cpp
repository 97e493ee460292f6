#include "vfolder/dialogs/VFolderCommands.h"

#include <QTreeWidgetItem>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"
#include "vfolder/VFManager.h"
#include "vfolder/dialogs/QuickFilterSheet.h"
#include "vfolder/dialogs/StageDialogHooks.h"
#include "vfolder/dialogs/VFolderListDialog.h"
#include "views/MemoSelectView.h"

namespace {

// The folder the quick filter searches: the tree's current folder, relative
// to the root. False when the selection is not in the note tree (a virtual
// folder or one of its entries has no folder on disk).
bool CurrentNoteFolder(const MemoSelectView* tree, std::u16string& folder) {
  folder.clear();
  if (!tree) return true;
  TreeNode node = tree->GetCurrentFolder(folder);
  if (!node) return true;
  TreeNode top = node;
  while (top->parent()) top = top->parent();
  return top != tree->GetVirtualRoot();
}

}  // namespace

void VirtualFolderCommand(QWidget* owner, MemoSelectView* tree, VFManager* manager) {
  InstallVFStageDialogs();
  // Opened again, the root lists what the dialog leaves behind.
  if (tree) tree->CollapseVirtualFolderRoot();
  VFolderListDialog dialog(tree, manager);
  (void)dialog.Run(owner);
}

bool QuickFilterCommand(QWidget* owner, MemoSelectView* tree, VFManager* manager) {
  if (!manager) return false;
  QuickFilterRequest request;
  if (!CurrentNoteFolder(tree, request.folder)) return false;
  if (RunQuickFilterSheet(request, owner) != 1 || !request.pattern) return false;
  // Include encrypted is both the source's flag and the pattern stage's.
  const VFDefinition* definition =
      manager->CreateFromSearch(request.folder, *request.pattern, request.caseSensitive,
                                request.includeEncrypted, request.fileNameOnly, false);
  if (!definition || (tree && !tree->AddVirtualFolder(*definition))) {
    ModalMessageBox(owner, Msg(kMsgCreateVFolderFailed), u"Nerlo", MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}
