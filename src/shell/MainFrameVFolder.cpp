// The frame's virtual folder commands: the quick filter over the tree's
// current folder and the virtual folder settings dialog.
#include "shell/MainFrame.h"
#include "vfolder/dialogs/VFolderCommands.h"

bool MainFrame::OnVFolderCommand(int command) {
  switch (command) {
    case kCmdQuickFilter:
      QuickFilterCommand(this, selectView_, vfManager_.get());
      return true;
    case kCmdVirtualFolder:
      VirtualFolderCommand(this, selectView_, vfManager_.get());
      return true;
    default:
      return false;
  }
}
