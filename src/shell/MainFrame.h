// The program's top-level window. It owns the two panes (the tree of folders
// and notes, and the note editor) and everything that joins them: the menu
// bars, the MemoManager with the open note, the password manager, the
// VFManager and the bookmark list. It lays the panes out, decides which pane
// is active, keeps the title, dispatches every command and runs the password
// time-out and the exit sequence.
//
// The views reach it through OpenNote, PreviewNote, CloseNote, SwitchPane,
// ActivatePane, EnableCommand, SetTitle, PostCommand and PostSwitchView; the
// editor through the MemoDetailsViewCallback that EditorCallback implements;
// the find commands through FindHost.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "crypt/PasswordManager.h"
#include "search/dialogs/FindHost.h"
#include "shell/AppEventHook.h"
#include "shell/PaneLayout.h"
#include "ui/CommandIds.h"
#include "views/MemoDetailsViewCallback.h"
#include "views/ViewHost.h"

class BookmarkList;
class LiveFilter;
class MemoDetailsView;
class MemoManager;
class MemoSelectView;
class MenuBar;
class NoteURI;
class VFManager;

class MainFrame : public QMainWindow,
                  public ViewHost,
                  public PasswordOwner,
                  public EventHookTarget,
                  public FindHost {
  // No Q_OBJECT: the frame has no signals or slots of its own, and without a
  // meta object the library's moc unit does not drag the frame (and through it
  // every view) into each test that links a single widget of the library.
 public:
  // The editor's view of the frame: one field, the frame.
  class EditorCallback : public MemoDetailsViewCallback {
   public:
    explicit EditorCallback(MainFrame* frame) : frame_(frame) {}
    void OnEditorFocus(MemoDetailsView* view) override;
    void OnEditorModified(MemoDetailsView* view) override;
    void OnReadOnlyChange(MemoDetailsView* view) override;
    void SetEditorSearchRestart(bool flag) override;
    SearchEngine* GetCurrentSearch(MemoDetailsView* view, bool forward) override;
    [[nodiscard]] bool GetCurrentNotePath(MemoDetailsView* view, std::u16string& path) override;

   private:
    MainFrame* frame_;
  };

  explicit MainFrame(QWidget* parent = nullptr);
  ~MainFrame() override;

  // The frame of the running program (set by Create), or nullptr.
  static MainFrame* Instance();

  // Creates the member objects and the window's contents in the start-up
  // order: password manager, menu bars, settings (a first run opens the
  // Options dialog), the repository, the panes, the split, the hardware
  // buttons, the bookmarks and the default note. False when the frame could
  // not be made; ExitCode() is then what the program ends with (1 when the
  // first-run Options dialog was cancelled).
  [[nodiscard]] bool Create();
  // Set when the frame asked the program to end (Exit, or a cancelled
  // first run); the value the event loop returns.
  [[nodiscard]] bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }

  // --- operations the views call (described in views/ViewHost.h; the
  // password time-out closes the note without the question)
  void OpenNote(std::u16string_view uri, unsigned flags) override;
  void PreviewNote(std::u16string_view uri, bool force) override;
  [[nodiscard]] bool CloseNote(bool ask) override;
  void SwitchPane(int pane) override;
  void EnableCommand(int command, bool enabled) override;
  void SetTitle(const NoteURI* uri) override;
  void PostCommand(int command) override;
  void PostSwitchView(int which) override;
  bool OnCommand(int command) override;

  // A note of at least this many bytes is previewed only once the selection
  // has rested on it for kDeferredPreviewMs: moving the selection past it
  // with the arrow keys does not wait for it to load.
  static constexpr std::uint64_t kDeferredPreviewBytes = 1024 * 1024;
  static constexpr int kDeferredPreviewMs = 300;
  // Tests set a smaller size (0: the built-in one) and a shorter rest.
  static void SetDeferredPreviewForTesting(std::uint64_t bytes, int ms);
  // True while a preview waits for the selection to rest.
  [[nodiscard]] bool PreviewPending() const { return previewTimer_.isActive(); }
  // A non-zero pane becomes the active one (no new layout); then the pane's
  // menu bar is shown and it gets the focus.
  void ActivatePane(int pane);
  void LayoutPanes();
  void SetTitle(std::u16string_view uri);
  void SetWrapText(bool on);
  // The frame's own table alone.
  [[nodiscard]] bool OnFrameCommand(int command);
  // A hardware button: ignored while the modal flag is set, else the active
  // pane's.
  void OnHotKey(int hotKeyId);
  // A second copy asked this one to come forward.
  void OnActivateRequest();
  // Puts the window where "WinSize2" says it was at the last exit, when that
  // rectangle is a usable size and lies on a screen; false otherwise.
  [[nodiscard]] bool RestoreWindowPlacement();
  // The soft input panel may have changed: read it and lay out again.
  void OnSettingChange();
  // The exit sequence; false when the window stays open.
  [[nodiscard]] bool ExitSequence();

  // --- state
  int ActivePane() const override { return activePane_; }
  QWindow* HookWindow() const override { return windowHandle(); }
  int CurrentLayout() const { return layout_; }
  int Split() const { return split_; }
  [[nodiscard]] bool IsDragging() const { return dragging_; }
  [[nodiscard]] bool StartedInList() const override { return startedInList_; }
  void SetStartedInList(bool flag) override { startedInList_ = flag; }
  [[nodiscard]] bool TwoPanesOn() const override;

  MenuBar* GetMenuBar() const override { return menuBar_.get(); }
  MemoSelectView* GetSelectView() const override { return selectView_; }
  MemoDetailsView* GetDetailsView() const { return detailsView_; }
  MemoManager* GetMemoManager() const override { return memoManager_.get(); }
  VFManager* GetVFManager() const { return vfManager_.get(); }
  BookmarkList* GetBookmarks() const { return bookmarks_.get(); }
  LiveFilter* GetLiveFilter() const { return liveFilter_; }
  PasswordManager* GetPasswordManager() override { return &passwordManager_; }
  QWidget* DialogOwner() override { return this; }
  // The client widget that holds the panes and menu bars.
  QWidget* Client() const { return client_; }
  // The geometry last applied.
  const PaneGeometry& Geometry() const { return geometry_; }

  // --- PasswordOwner: timer 104 and the idle time-out ("timer id 0")
  [[nodiscard]] bool StartPasswordTimer() override;
  void StopPasswordTimer() override;
  void OnPasswordTimeout() override;
  [[nodiscard]] bool PasswordTimerActive() const override { return passwordTimer_.isActive(); }

  // The divider drag, in client coordinates (two-pane layout only): the
  // panes follow the pointer while it moves.
  void DividerPress(QPoint pos);
  void DividerMove(QPoint pos);
  void DividerRelease(QPoint pos);
  // The handle between the panes (two-pane layout only; hidden otherwise).
  QWidget* Divider() const { return divider_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class EditorCallback;

  [[nodiscard]] bool CreateMembers();
  [[nodiscard]] bool CreateWindowContents();
  void PlaceMenuBars();
  void NewMemo();
  void ForgetPasswordCommand();
  void SaveCommand();
  void TwoPaneCommand();
  void WrapTextCommand();
  void AboutCommand();
  void OptionsCommand();
  void NewFolderCommand();
  // Ctrl+K and the field's place above the tree; MainFrameLiveFilter.cpp.
  void CreateLiveFilter();
  void LiveFilterCommand();
  void PlaceLiveFilter();
  void SelectAllCommand();
  void SaveWindowPlacement();
  [[nodiscard]] bool PaneTakesCommand(int command);
  [[nodiscard]] bool IsCurrentNoteEncrypted() const;
  void ShowSaveFailed(bool withOwner);
  // Before the preview shows another note: asks about unsaved changes to
  // the one shown; false when it stays.
  [[nodiscard]] bool LeavePreviewedNote(std::u16string_view next);
  // Shows the note beside the tree (after the save question).
  void ShowPreview(const NoteURI& note);
  // The deferred preview's timer ran out: the note is shown when the tree
  // still selects it.
  void OnPreviewRested();

  // Members in the frame's order.
  std::unique_ptr<MenuBar> menuBar_;
  MemoSelectView* selectView_ = nullptr;    // child of client_
  LiveFilter* liveFilter_ = nullptr;        // child of client_, above the tree when open
  MemoDetailsView* detailsView_ = nullptr;  // owned; its widgets are children of client_
  std::unique_ptr<MemoManager> memoManager_;
  std::unique_ptr<VFManager> vfManager_;
  PasswordManager passwordManager_;
  int activePane_ = 0;
  int layout_ = 0;
  bool dragging_ = false;
  std::uint16_t split_ = 0;
  bool startedInList_ = false;
  std::unique_ptr<BookmarkList> bookmarks_;

  QWidget* client_ = nullptr;
  QWidget* divider_ = nullptr;  // child of client_, over the gap between the panes
  PaneGeometry geometry_;
  QTimer passwordTimer_;
  QTimer previewTimer_;
  std::u16string pendingPreview_;
  bool created_ = false;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool closing_ = false;
};
