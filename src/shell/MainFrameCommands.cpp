// The main frame's command dispatch: the active pane sees a command first,
// then the frame's own table below. The hardware buttons go to the active
// pane unless a modal box is up.
#include <QApplication>
#include <QMenu>

#include "search/dialogs/FindCommands.h"
#include "settings/BookmarkList.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/BookmarkMenu.h"
#include "settings/dialogs/OptionsDialog.h"
#include "shell/AboutDialog.h"
#include "shell/MainFrame.h"
#include "ui/FontFromSettings.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "ui/SipState.h"
#include "vfolder/dialogs/VFolderCommands.h"
#include "views/LiveFilter.h"
#include "views/MemoDetailsView.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SecretClipboard.h"

bool MainFrame::PaneTakesCommand(int command) {
  if (activePane_ == kPaneTree) return selectView_ && selectView_->OnCommand(command);
  if (activePane_ == kPaneEditor) return detailsView_ && detailsView_->OnCommand(command);
  return false;
}

bool MainFrame::OnCommand(int command) {
  if (PaneTakesCommand(command)) return true;
  if (OnFrameCommand(command)) return true;
  if (bookmarks_ && bookmarks_->Contains(command)) {
    OpenBookmark(*bookmarks_, command, selectView_);
    return true;
  }
  return false;
}

bool MainFrame::OnFrameCommand(int command) {
  switch (command) {
    case kCmdExit:
      close();
      return true;
    case kCmdNewMemo:
      NewMemo();
      return true;
    case kCmdReturnList:
      // A note that stays open (Cancel, a failed save) has said why.
      (void)CloseNote(true);
      return true;
    case kCmdAbout:
      AboutCommand();
      return true;
    case kCmdNewFolder:
      NewFolderCommand();
      return true;
    case kCmdForgetPass:
      ForgetPasswordCommand();
      return true;
    case kCmdRefresh:
      selectView_->RefreshSelectedFolder();
      memoManager_->CheckOutsideChange();
      return true;
    case kCmdSave:
      SaveCommand();
      return true;
    case kCmdSelectAll:
      SelectAllCommand();
      return true;
    case kCmdWrapText:
      WrapTextCommand();
      return true;
    case kCmdTwoPane:
      TwoPaneCommand();
      return true;
    case kCmdFind:
      Find(*this);
      return true;
    case kCmdFindNext:
      FindNext(*this);
      return true;
    case kCmdFindPrev:
      FindPrevious(*this);
      return true;
    case kCmdOptions:
      OptionsCommand();
      return true;
    case kCmdAddBookmark:
      AddBookmark(menuBar_->GetBookmarkMenu(), *bookmarks_, selectView_);
      return true;
    case kCmdEditBookmark:
      EditBookmarks(this, menuBar_->GetBookmarkMenu(), *bookmarks_);
      return true;
    case kCmdQuickFilter:
      QuickFilterCommand(this, selectView_, vfManager_.get());
      return true;
    case kCmdVirtualFolder:
      VirtualFolderCommand(this, selectView_, vfManager_.get());
      return true;
    case kCmdLiveFilter:
      LiveFilterCommand();
      return true;
    default:
      return false;
  }
}

void MainFrame::OnHotKey(int hotKeyId) {
  if (IsModalFlagSet()) return;
  if (activePane_ == kPaneTree && selectView_)
    selectView_->OnHotKey(hotKeyId);
  else if (activePane_ == kPaneEditor && detailsView_)
    detailsView_->OnHotKey(hotKeyId);
}

void MainFrame::NewMemo() {
  if (!SetSipVisible(true)) ModalMessageBox(this, Msg(kMsgGetSipFailed), u"ERROR", MB_ICONERROR);
  // In two-pane layout the previewed note is closed first; Cancel in its
  // save question starts no new note.
  if (TwoPanesOn() && !CloseNote(true)) return;
  memoManager_->Clear();
  SetTitle(static_cast<const NoteURI*>(nullptr));
  SwitchPane(kPaneEditor);
}

void MainFrame::ForgetPasswordCommand() {
  int answer = IDOK;
  if (!memoManager_->Save(&answer, false)) {
    ShowSaveFailed(true);
    SwitchPane(kPaneEditor);
    return;
  }
  if (answer == IDCANCEL) return;
  passwordManager_.ForgetPassword();
  SecretClipboard::Instance().ClearIfOurs();
  if (liveFilter_) liveFilter_->OnPasswordForgotten();
  ModalMessageBox(this, Msg(kMsgErasePasswordInMemory), Msg(kMsgErasePassword), MB_ICONINFORMATION);
  memoManager_->Clear();
  SetTitle(static_cast<const NoteURI*>(nullptr));
}

void MainFrame::SaveCommand() {
  if (!memoManager_->Save(nullptr, false)) ShowSaveFailed(false);
}

void MainFrame::TwoPaneCommand() {
  const bool on = TwoPanesOn();
  menuBar_->SetTwoPaneButton(!on);
  // The split of two-pane layout is kept before the layout goes.
  if (on) SaveWindowPlacement();
  Property::Instance().SetTwoPanes(!on);
  LayoutPanes();
}

void MainFrame::WrapTextCommand() {
  Property& prop = Property::Instance();
  prop.wrapText = prop.wrapText ? 0 : 1;
  SetWrapText(prop.wrapText != 0);
}

void MainFrame::AboutCommand() { ShowAboutDialog(this); }

void MainFrame::NewFolderCommand() {
  ModalScope modal;
  if (!memoManager_->NewFolder(this, nullptr))
    ModalMessageBox(this, Msg(kMsgCreateFolderFailed), u"ERROR", MB_ICONERROR);
}

void MainFrame::OptionsCommand() {
  Property& prop = Property::Instance();
  int result = 0;
  {
    ModalScope modal;
    memoManager_->Clear();
    SetTitle(static_cast<const NoteURI*>(nullptr));
    std::u16string location;
    if (!selectView_->GetURIString(location)) location.clear();
    result = ShowOptionsDialog(&prop, this, location);
  }
  if (result != 1) return;
  std::optional<FontDescription> treeFont = prop.CreateTreeFont();
  selectView_->SetTreeFont(treeFont ? FontFromDescription(*treeFont) : QFont());
  std::optional<FontDescription> editorFont = prop.CreateEditorFont();
  detailsView_->SetFont(editorFont ? FontFromDescription(*editorFont) : QFont());
  detailsView_->SetTabstop();
  // The tree is read afresh: a filter over the old one ends first.
  if (liveFilter_) liveFilter_->Close(false);
  selectView_->DeleteAllItems();
  // The two roots again; at start a failure here stops the window, after the
  // options there is nothing better than the tree as far as it was made.
  (void)selectView_->Init(vfManager_.get());
  if (!prop.switchWindowTitle) setWindowTitle(QStringLiteral("Nerlo"));
}

void MainFrame::SelectAllCommand() { memoManager_->SelectAll(); }
