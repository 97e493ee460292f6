// The main frame's two virtual folder commands.
#pragma once

class MemoSelectView;
class QWidget;
class VFManager;

// Command 40070: collapses the tree's virtual-folder root (so it lists the
// definitions afresh when next opened) and runs the "Virtual folder
// settings" dialog with the tree's images.
void VirtualFolderCommand(QWidget* owner, MemoSelectView* tree, VFManager* manager);

// Command 40069 (Ctrl+G): asks for a pattern over the tree's current folder
// and shows the search as a new, unsaved virtual folder. Message 83 when it
// cannot be made. True when a virtual folder was added.
bool QuickFilterCommand(QWidget* owner, MemoSelectView* tree, VFManager* manager);
