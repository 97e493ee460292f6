// Leaving a note and leaving the program: return to the list, the password
// time-out, the window placement and the exit sequence.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/BookmarkMenu.h"
#include "shell/MainFrame.h"
#include "store/NoteURI.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "ui/SipState.h"
#include "views/LiveFilter.h"
#include "views/MemoDetailsView.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SecretClipboard.h"

bool MainFrame::IsCurrentNoteEncrypted() const {
  const char16_t* location = detailsView_ ? detailsView_->GetLocation() : nullptr;
  if (!location) return false;
  NoteURI uri;
  return uri.Init(location) && uri.IsEncrypted();
}

bool MainFrame::CloseNote(bool ask) {
  if (!SetSipVisible(false)) ModalMessageBox(this, Msg(kMsgGetSipFailed), u"ERROR", MB_ICONERROR);

  int answer = IDOK;
  if (ask && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) {
    // Shift held: leave without saving, as if the answer was No.
    answer = IDNO;
  } else {
    const bool saved = ask ? memoManager_->Save(&answer, false) : memoManager_->Save(nullptr, true);
    if (!saved) {
      ShowSaveFailed(true);
      SwitchPane(kPaneEditor);
      return false;
    }
    if (answer == IDCANCEL) return false;
  }

  SwitchPane(kPaneTree);

  if (!TwoPanesOn()) {
    memoManager_->Clear();
  } else if (answer == IDNO) {
    // The preview shows the note as it is on disk, without the changes.
    const char16_t* location = detailsView_->GetLocation();
    if (location)
      OpenNote(std::u16string(location), 0);
    else
      memoManager_->Clear();
  } else if (IsCurrentNoteEncrypted()) {
    // No decrypted text stays visible beside the tree.
    memoManager_->Clear();
  }
  SetTitle(static_cast<const NoteURI*>(nullptr));
  ActivatePane(0);
  return true;
}

void MainFrame::OnPasswordTimeout() {
  if (IsCurrentNoteEncrypted()) {
    if (activePane_ != kPaneTree || detailsView_->IsModified()) {
      (void)CloseNote(false);  // without the question it can only fail on a save, which says so
    } else {
      // An encrypted note previewed beside the tree: once the password is
      // forgotten its decrypted text must not stay on the screen either.
      memoManager_->Clear();
    }
  }
  passwordManager_.ForgetPassword();
  SecretClipboard::Instance().ClearIfOurs();
  if (liveFilter_) liveFilter_->OnPasswordForgotten();
}

// The rectangle is the window's own area without the window manager's frame,
// so that restoring it with setGeometry gives the same window again instead of
// one that grows by the frame at every start.
void MainFrame::SaveWindowPlacement() {
  const QRect frame = geometry();
  WindowRect rect;
  rect.left = frame.x();
  rect.top = frame.y();
  rect.right = frame.x() + frame.width();
  rect.bottom = frame.y() + frame.height();
  int split = split_;
  if (!TwoPanesOn()) {
    WindowRect stored;
    if (!ReadWindowPlacement(&stored, &split)) split = (frame.height() / 3) * 2;
  }
  (void)WriteWindowPlacement(rect, split);
}

bool MainFrame::RestoreWindowPlacement() {
  WindowRect rect;
  int split = 0;
  if (!ReadWindowPlacement(&rect, &split)) return false;
  const QRect wanted(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  constexpr int kMinimumEdge = 120;
  if (wanted.width() < kMinimumEdge || wanted.height() < kMinimumEdge) return false;
  // A screen that was unplugged since must not leave the window out of reach.
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect visible = screen->availableGeometry().intersected(wanted);
    if (visible.width() >= kMinimumEdge && visible.height() >= kMinimumEdge) {
      setGeometry(wanted);
      return true;
    }
  }
  return false;
}

bool MainFrame::ExitSequence() {
  if (!created_) return true;
  int answer = IDOK;
  if (!memoManager_->Save(&answer, false)) {
    ShowSaveFailed(true);
    SwitchPane(kPaneEditor);
    return false;
  }
  if (answer == IDCANCEL) return false;

  passwordManager_.ForgetPassword();
  // Before the window goes: a clipboard manager would otherwise be handed
  // the copied text to keep.
  SecretClipboard::Instance().ClearIfOurs();
  SaveWindowPlacement();
  Property& prop = Property::Instance();
  (void)prop.SaveWrapText();
  if (bookmarks_) (void)SaveBookmarks(*bookmarks_);
  if (!prop.Save()) ModalMessageBox(this, Msg(kMsgSaveOptionsFailed), u"ERROR", MB_ICONERROR);

  quitRequested_ = true;
  exitCode_ = 0;
  QCoreApplication::exit(0);
  return true;
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  if (ExitSequence()) {
    closing_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}
