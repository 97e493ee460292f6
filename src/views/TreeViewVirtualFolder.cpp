#include "views/TreeViewVirtualFolder.h"

#include <QTreeWidgetItem>

#include "crypt/PasswordManager.h"
#include "search/SearchErrors.h"
#include "settings/MessageTable.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "ui/ModalMessageBox.h"
#include "ui/WorkProgressDialog.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"
#include "views/MemoSelectView.h"
#include "views/ViewSupport.h"

bool TreeViewVirtualFolder::IsOperationEnabled(MemoSelectView* view, unsigned op) const {
  (void)view;
  return op == kOpNewMemo;
}

bool TreeViewVirtualFolder::GetLocationPart(MemoSelectView* view, std::u16string& part) const {
  (void)view;
  if (!GetItemHandle()) return false;
  part = FromQ(GetItemHandle()->text(0));
  return true;
}

namespace {

// The password manager the chain's pattern stages read encrypted notes
// with; null when no stage reads any.
PasswordManager* ChainPasswords(const VFStream& head) {
  for (const VFStream* stage = &head; stage; stage = stage->GetNext()) {
    if (const auto* pattern = dynamic_cast<const VFPatternFilter*>(stage)) {
      if (pattern->GetPasswordManager()) return pattern->GetPasswordManager();
    }
  }
  return nullptr;
}

}  // namespace

bool TreeViewVirtualFolder::Expand(MemoSelectView* view) {
  if (!head_ || !collector_) return false;
  auto* source = dynamic_cast<VFFolderSource*>(head_.get());
  if (!source) return false;

  // The chain runs on a worker thread behind a progress dialog that shows
  // when the run takes more than a moment, so a long run neither freezes
  // the window nor must be sat out: Cancel reaches into the note being
  // searched. The password time-out waits until the run has ended, as for
  // a tree search.
  bool ran = false;
  DWORD error = ERROR_SUCCESS;
  {
    PasswordTimeoutDeferral deferral(ChainPasswords(*head_));
    WorkProgressDialog progress(view);
    (void)progress.Run([&](const std::atomic<bool>& cancel) {
      source->SetCancelFlag(&cancel);
      ran = head_->Reset() && source->Run() && head_->Finish();
      error = ran ? ERROR_SUCCESS : GetLastError();
      source->SetCancelFlag(nullptr);
    });
  }
  if (!ran) {
    collector_->Clear();
    // A pattern the search gave up on is told; a cancelled run or a note
    // that cannot be read leaves the folder empty, as it always has.
    if (error == kErrorPatternTooComplex) {
      ModalMessageBox(view, Msg(kMsgPatternTooComplex), u"Nerlo", MB_OK | MB_ICONERROR);
    }
    SetLastError(error);
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < collector_->KeptCount(); ++i) {
    std::unique_ptr<MemoNote> note = collector_->MakeNote(i);
    if (!note) continue;
    NoteURI uri;
    if (!note->GetURI(uri)) {
      ok = false;
      break;
    }
    if (!view->InsertNoteItem(GetItemHandle(), uri, collector_->KeptTitle(i), true, true)) {
      ok = false;
      break;
    }
  }
  collector_->Clear();
  return ok;
}
