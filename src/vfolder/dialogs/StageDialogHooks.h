// Connects the filter stages' EditSettings to the stage dialogs 140 to 143.
#pragma once

// Installs the dialogs as the stages' settings hooks (VFStageDialogs); the
// parent handed to the hooks is the QWidget the dialog opens over. The
// program calls this once at start-up; the filter page calls it too, so the
// stages it lists can always be edited.
void InstallVFStageDialogs();
