/*
 * Supplies the filter stages with functions that open their settings dialogs. Each hook builds a
 * dialog from the values passed by reference, runs it and copies the result back only on IDOK. A
 * false return therefore means the stage's values are unchanged.
 */
#include "vfolder/dialogs/StageDialogHooks.h"

#include <QWidget>

#include "foundation/MessageBox.h"
#include "vfolder/VFStageDialogs.h"
#include "vfolder/dialogs/FindFilterDialog.h"
#include "vfolder/dialogs/NumberFilterDialog.h"
#include "vfolder/dialogs/SortFilterDialog.h"
#include "vfolder/dialogs/TimestampFilterDialog.h"

namespace {

// The pointer must have been a QWidget* when it became void*, since the cast back adjusts nothing
// for another base class.
QWidget* Owner(void* parent) { return static_cast<QWidget*>(parent); }

}  // namespace

void InstallVFStageDialogs() {
  VFStageDialogs dialogs;
  dialogs.editPattern = [](void* parent, VFPatternSettings& settings) {
    FindFilterDialog dialog(settings, true);
    if (dialog.Run(Owner(parent)) != IDOK) return false;
    settings = dialog.Settings();
    return true;
  };
  dialogs.editCount = [](void* parent, std::uint32_t& limit) {
    NumberFilterDialog dialog(limit);
    if (dialog.Run(Owner(parent)) != IDOK) return false;
    limit = dialog.Number();
    return true;
  };
  dialogs.editAge = [](void* parent, std::uint32_t& days, bool& newer) {
    TimestampFilterDialog dialog(days, newer);
    if (dialog.Run(Owner(parent)) != IDOK) return false;
    days = dialog.Days();
    newer = dialog.IsNewer();
    return true;
  };
  dialogs.editSort = [](void* parent, int& kind) {
    SortFilterDialog dialog(kind);
    if (dialog.Run(Owner(parent)) != IDOK) return false;
    kind = dialog.Kind();
    return true;
  };
  SetVFStageDialogs(std::move(dialogs));
}
