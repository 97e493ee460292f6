// The main frame: creation sequence, the operations the views call, the title,
// the editor callback and the password timer. The pane layout, the command
// table and the exit sequence are in MainFrameLayout.cpp,
// MainFrameCommands.cpp and MainFrameExit.cpp.
#include "shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QThread>

#include "crypt/dialogs/PasswordDialog.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/BookmarkList.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/BookmarkMenu.h"
#include "settings/dialogs/OptionsDialog.h"
#include "store/MemoNote.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/FontFromSettings.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui/SipState.h"
#include "vfolder/VFManager.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"

namespace {

MainFrame* theFrame = nullptr;

std::uint64_t deferredPreviewBytes = MainFrame::kDeferredPreviewBytes;
int deferredPreviewMs = MainFrame::kDeferredPreviewMs;

// The size of the note's file; 0 when it cannot be looked up.
std::uint64_t NoteFileSize(const NoteURI& uri) {
  std::unique_ptr<MemoNote> note = NoteFromURI(uri);
  if (!note) return 0;
  WIN32_FIND_DATAW data;
  HFIND find = FindFirstFileW(note->GetFullPath(), &data);
  if (!find) return 0;
  (void)FindClose(find);
  return data.nFileSize;
}

// The title's mark for a note shown read-only.

}  // namespace

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("NerloMainFrmWnd"));
  setWindowTitle(QStringLiteral("Nerlo"));
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  setCentralWidget(client_);
  client_->installEventFilter(this);
  // The divider is a widget of its own so that it can show the resize
  // pointer and a grip without giving them to the panes.
  divider_ = new QWidget(client_);
  divider_->setObjectName(QStringLiteral("divider"));
  divider_->hide();
  divider_->installEventFilter(this);
  setMinimumSize(kMinimumWindowSize);
  passwordTimer_.setInterval(static_cast<int>(PasswordManager::kTimerPeriodMs));
  connect(&passwordTimer_, &QTimer::timeout, this, [this] { passwordManager_.CheckTimeout(); });
  previewTimer_.setSingleShot(true);
  connect(&previewTimer_, &QTimer::timeout, this, [this] { OnPreviewRested(); });
}

void MainFrame::SetDeferredPreviewForTesting(std::uint64_t bytes, int ms) {
  deferredPreviewBytes = bytes ? bytes : kDeferredPreviewBytes;
  deferredPreviewMs = ms > 0 ? ms : kDeferredPreviewMs;
}

MainFrame::~MainFrame() {
  // Teardown order: the editor view, the bookmark list, the menu bar, the
  // password manager, the MemoManager.
  passwordTimer_.stop();
  delete detailsView_;
  detailsView_ = nullptr;
  bookmarks_.reset();
  menuBar_.reset();
  passwordManager_.ForgetPassword();
  passwordManager_.Init(nullptr);
  if (Repository::Instance().GetPasswordManager() == &passwordManager_)
    Repository::Instance().SetPasswordManager(nullptr);
  memoManager_.reset();
  if (theFrame == this) theFrame = nullptr;
  SetMessageBoxOwner(nullptr);
}

MainFrame* MainFrame::Instance() { return theFrame; }

bool MainFrame::TwoPanesOn() const { return Property::Instance().useTwoPane != 0; }

bool MainFrame::CreateMembers() {
  auto* editor = new SimpleEditor();
  editor->SetCallback(std::make_unique<EditorCallback>(this));
  detailsView_ = editor;
  selectView_ = new MemoSelectView(client_);
  memoManager_ = std::make_unique<MemoManager>();
  memoManager_->Init(this, detailsView_, selectView_, &passwordManager_);
  selectView_->SetMemoManager(memoManager_.get());
  detailsView_->SetMemoManager(memoManager_.get());
  vfManager_ = std::make_unique<VFManager>();
  bookmarks_ = std::make_unique<BookmarkList>(StoreBookmarkTitle);
  return vfManager_->Init(&passwordManager_);
}

bool MainFrame::Create() {
  theFrame = this;
  if (!CreateMembers()) return false;
  return CreateWindowContents();
}

bool MainFrame::CreateWindowContents() {
  Property& prop = Property::Instance();

  // 1. The password manager and the process-wide pointers to it.
  passwordManager_.Init(this);
  InstallPasswordDialog(passwordManager_, this);
  Repository::Instance().SetPasswordManager(&passwordManager_);
  SetMessageBoxOwner(this);

  // 2. The menu bar object.
  menuBar_ = std::make_unique<MenuBar>();
  connect(menuBar_.get(), &MenuBar::command, this, [this](int id) { OnCommand(id); });

  // 3. The client rectangle: the window's, before the first show has laid
  // the central widget out.
  client_->resize(size());

  // 4. The settings; a first run (or settings that cannot be read) asks
  // for them first, and cancelling that ends the program with 1.
  bool firstRun = false;
  if (!prop.Load(&firstRun) || firstRun) {
    ModalScope modal;
    if (ShowOptionsDialog(&prop, this, u"") != 1) {
      quitRequested_ = true;
      exitCode_ = 1;
      QCoreApplication::exit(1);
      return false;
    }
  }

  // 5. The note store over the root folder with its three options.
  RepositoryOptions options;
  options.keepTitle = prop.keepTitle != 0;
  options.keepCaret = prop.keepCaret != 0;
  options.useSafeFileName = prop.useSafeFileName != 0;
  (void)Repository::Instance().Init(prop.topDir, options, &passwordManager_);

  // 6. Both menu bars.
  menuBar_->Create(client_);
  menuBar_->ShowShortcuts(ShortcutOf);
  PlaceMenuBars();

  // 7.
  EnableCommand(kCmdSave, false);
  // The Two panes button is down while two panes are on.
  menuBar_->SetTwoPaneButton(prop.useTwoPane != 0);

  // 8. The editor; the wrap menu item starts checked.
  std::optional<FontDescription> editorFont = prop.CreateEditorFont();
  QFont editorQFont = editorFont ? FontFromDescription(*editorFont) : QFont();
  if (!detailsView_->Create(client_, editorFont ? &editorQFont : nullptr)) return false;
  if (prop.wrapText == 0) SetWrapText(false);

  // 9. The tree.
  std::optional<FontDescription> treeFont = prop.CreateTreeFont();
  QFont treeQFont = treeFont ? FontFromDescription(*treeFont) : QFont();
  if (!selectView_->Create(client_, treeFont ? &treeQFont : nullptr) ||
      !selectView_->Init(vfManager_.get()))
    return false;
  CreateLiveFilter();
  // Tab goes from the tree to the text beside it, then along the bar.
  QWidget* previous = selectView_;
  for (QPlainTextEdit* text : client_->findChildren<QPlainTextEdit*>()) {
    setTabOrder(previous, text);
    previous = text;
  }

  // 10. The split.
  WindowRect placement;
  int split = 0;
  if (ReadWindowPlacement(&placement, &split))
    split_ = static_cast<std::uint16_t>(split);
  else
    split_ = static_cast<std::uint16_t>((client_->width() / 3) * 2);

  // 11.
  detailsView_->SetMemo(u"", 0, false);

  // 12. The hardware buttons.
  if (!menuBar_->TakeOverAppButtons(this, [this](int id) { OnHotKey(id); }))
    ModalMessageBox(this, Msg(kMsgAppButtonFailed), u"Warning", MB_ICONWARNING);

  // 13.
  if (TwoPanesOn()) {
    memoManager_->Clear();
    SetTitle(static_cast<const NoteURI*>(nullptr));
  }

  // 14.
  SwitchPane(kPaneTree);

  // 15. The bookmarks.
  LoadBookmarks(menuBar_->GetBookmarkMenu(), *bookmarks_);

  // 16. The default note.
  NoteURI defaultNote;
  if (!prop.defaultNote.empty() && defaultNote.Init(prop.defaultNote))
    selectView_->ShowItemByURI(defaultNote, true, true);

  created_ = true;
  return true;
}

void MainFrame::OpenNote(std::u16string_view uri, unsigned flags) {
  NoteURI note;
  if (!note.Init(uri)) return;
  const bool force = (flags & kOpenNoteForce) != 0;
  if (!force && note.IsEncrypted() && !passwordManager_.HasPassword()) return;
  // A preview still waiting for the selection to rest would replace it.
  previewTimer_.stop();
  pendingPreview_.clear();
  // A note that cannot be read says so in the editor (Load shows why there).
  (void)memoManager_->Load(note);
  SetTitle(&note);
  if (!(TwoPanesOn() && !force)) SwitchPane(kPaneEditor);
}

void MainFrame::PreviewNote(std::u16string_view uri, bool force) {
  NoteURI note;
  if (!note.Init(uri)) return;
  if (!force && note.IsEncrypted() && !passwordManager_.HasPassword()) return;
  // Any newer request overtakes a preview still waiting.
  previewTimer_.stop();
  pendingPreview_.clear();
  if (!force && NoteFileSize(note) >= deferredPreviewBytes) {
    pendingPreview_.assign(uri);
    previewTimer_.start(deferredPreviewMs);
    return;
  }
  ShowPreview(note);
}

void MainFrame::ShowPreview(const NoteURI& note) {
  if (!LeavePreviewedNote(note.View())) return;
  // A note that cannot be read says so in the editor (Load shows why there).
  (void)memoManager_->Load(note);
  SetTitle(&note);
}

void MainFrame::OnPreviewRested() {
  NoteURI note;
  const bool valid = note.Init(pendingPreview_);
  pendingPreview_.clear();
  if (!valid || !selectView_) return;
  // The selection may have gone on without a preview of its own (to a
  // folder), or the password may have been forgotten meanwhile.
  NoteURI selected;
  if (!selectView_->GetURI(selected) || WcsICmp(selected.View(), note.View()) != 0) return;
  if (note.IsEncrypted() && !passwordManager_.HasPassword()) return;
  ShowPreview(note);
}

// Text typed into the note shown beside the tree is not thrown away when
// the selection moves on: the same question as when leaving the editor.
// Cancel, or a save that failed, keeps the note and its changes in the
// editor and takes the selection back to it. The note shown with its
// changes is never loaded over them again.
bool MainFrame::LeavePreviewedNote(std::u16string_view next) {
  if (!detailsView_->IsModified()) return true;
  const char16_t* shown = detailsView_->GetLocation();
  if (shown && next == shown) return false;
  int answer = IDOK;
  const bool saved = memoManager_->Save(&answer, false);
  if (saved && answer != IDCANCEL) {
    // A save that renamed the note selected its new node: the selection
    // goes on to the note asked for.
    if (TreeNode node = selectView_->FindItemByURI(next)) selectView_->SelectNode(node);
    return true;
  }
  if (!saved) ShowSaveFailed(true);
  shown = detailsView_->GetLocation();
  if (TreeNode node = shown ? selectView_->FindItemByURI(shown) : nullptr)
    selectView_->SelectNode(node);
  return false;
}

void MainFrame::SwitchPane(int pane) {
  if (pane != activePane_) {
    activePane_ = pane;
    LayoutPanes();
  }
  ActivatePane(0);
}

void MainFrame::ActivatePane(int pane) {
  if (pane != 0) activePane_ = pane;
  if (!menuBar_) return;
  if (activePane_ == kPaneTree) {
    menuBar_->ShowTreeBar();
    if (selectView_) selectView_->setFocus();
  } else if (activePane_ == kPaneEditor) {
    menuBar_->ShowEditorBar();
    if (detailsView_) detailsView_->SetFocus();
  }
}

void MainFrame::SetTitle(const NoteURI* uri) {
  QString title = QStringLiteral("Nerlo");
  if (uri && Property::Instance().switchWindowTitle) {
    std::u16string headline;
    if (!Repository::Instance().GetHeadline(*uri, headline)) headline.clear();
    title = ToQ(headline);
  }
  // Read-only mode (Ctrl+B, or notes opened read-only) is shown, so that
  // keys that change nothing do not look like a broken editor.
  if (uri && detailsView_ && detailsView_->IsReadOnly())
    title += QLatin1Char(' ') + ToQ(Msg(kMsgReadOnlyMark));
  setWindowTitle(title);
}

void MainFrame::SetTitle(std::u16string_view uri) {
  NoteURI note;
  if (uri.empty() || !note.Init(uri)) {
    SetTitle(static_cast<const NoteURI*>(nullptr));
    return;
  }
  SetTitle(&note);
}

void MainFrame::EnableCommand(int command, bool enabled) {
  if (menuBar_) menuBar_->EnableCommand(command, enabled);
}

void MainFrame::SetWrapText(bool on) {
  if (detailsView_ && detailsView_->SetFolding(on)) {
    if (QAction* item = FindMenuCommand(menuBar_->GetEditorToolMenu(), kCmdWrapText))
      item->setChecked(on);
    // The text area now shown is another widget: typing goes on there.
    if (activePane_ == kPaneEditor) detailsView_->SetFocus();
    return;
  }
  ModalMessageBox(this, Msg(kMsgFoldingFailed), u"Nerlo", MB_ICONERROR);
}

void MainFrame::PostCommand(int command) {
  QMetaObject::invokeMethod(
      this, [this, command] { OnCommand(command); }, Qt::QueuedConnection);
}

void MainFrame::PostSwitchView(int which) {
  QMetaObject::invokeMethod(
      this,
      [this, which] {
        if (which == kSwitchViewEditor)
          SwitchPane(kPaneEditor);
        else if (which == kSwitchViewTree)
          SwitchPane(kPaneTree);
      },
      Qt::QueuedConnection);
}

void MainFrame::OnActivateRequest() {
  // Comes forward and keeps its state; a box that is up stays on top.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
  OnSettingChange();
}

void MainFrame::OnSettingChange() {
  SipInfo sip;
  if (GetSipInfo(&sip)) LayoutPanes();
}

// A QTimer may only be started or stopped on the thread it lives on. The
// search worker gets the password on its own thread: the timer is then left
// as it is and the tree search starts it on the GUI thread when it has
// ended (the time-out is deferred while it runs, and the event hook checks
// it before every event anyway).
bool MainFrame::StartPasswordTimer() {
  if (QThread::currentThread() == thread()) passwordTimer_.start();
  return true;
}

void MainFrame::StopPasswordTimer() {
  if (QThread::currentThread() == thread()) passwordTimer_.stop();
}

void MainFrame::ShowSaveFailed(bool withOwner) {
  const DWORD code = GetLastError();
  ModalMessageBox(withOwner ? this : nullptr,
                  FormatW(Msg(kMsgSaveFailed), {static_cast<unsigned long>(code)}), u"ERROR",
                  MB_ICONERROR);
}

// ---------------------------------------------------------------- editor callback

void MainFrame::EditorCallback::OnEditorFocus(MemoDetailsView* view) {
  if (!frame_->TwoPanesOn()) return;
  frame_->ActivatePane(kPaneEditor);
  for (int id : {kCmdDelete, kCmdRename, kCmdEncrypt, kCmdDecrypt, kCmdNewFolder, kCmdQuickFilter})
    frame_->EnableCommand(id, false);
  for (int id : {kCmdCut, kCmdCopy, kCmdPaste}) frame_->EnableCommand(id, true);
  if (view) view->NotifyStatus();
}

void MainFrame::EditorCallback::OnEditorModified(MemoDetailsView* view) {
  frame_->EnableCommand(kCmdSave, view && view->IsModified());
}

void MainFrame::EditorCallback::OnReadOnlyChange(MemoDetailsView* view) {
  frame_->SetTitle(view && view->GetLocation() ? std::u16string_view(view->GetLocation())
                                               : std::u16string_view());
}

void MainFrame::EditorCallback::SetEditorSearchRestart(bool flag) {
  if (frame_->memoManager_) frame_->memoManager_->SetEditorSearchRestart(flag);
}

SearchEngine* MainFrame::EditorCallback::GetCurrentSearch(MemoDetailsView*, bool) {
  return frame_->memoManager_ ? frame_->memoManager_->GetSearchEngine() : nullptr;
}

bool MainFrame::EditorCallback::GetCurrentNotePath(MemoDetailsView*, std::u16string& path) {
  return frame_->memoManager_ && frame_->memoManager_->GetCurrentFolderPath(path);
}
