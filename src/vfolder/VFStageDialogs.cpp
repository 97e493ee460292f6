/*
 * Keeps the program's single set of dialog hooks in a function-local static, which is created at
 * first use.
 */
#include "vfolder/VFStageDialogs.h"

namespace {
VFStageDialogs& Installed() {
  static VFStageDialogs dialogs;
  return dialogs;
}
}  // namespace

VFStageDialogs SetVFStageDialogs(VFStageDialogs dialogs) {
  VFStageDialogs old = std::move(Installed());
  Installed() = std::move(dialogs);
  return old;
}

const VFStageDialogs& GetVFStageDialogs() { return Installed(); }
