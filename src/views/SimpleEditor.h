// The editor on two plain-text edit windows, one that wraps long lines
// (control 101) and one that scrolls sideways (control 105); only the active
// one is shown. Adds a read-only mode (Ctrl+B turns it over), date-stamp keys,
// a context menu, and reports every change of the modified flag.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

#include "ui/PopupMenu.h"
#include "views/MemoDetailsView.h"

class SimpleEditor;

// One of the two edit windows ("NerloSimpleEditor").
class EditWindow : public QPlainTextEdit {
  Q_OBJECT

 public:
  EditWindow(SimpleEditor* editor, bool wrap, QWidget* parent);
  // The edit control's own handling of a key (no filtering).
  void BaseKeyPress(QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); }
  // While true, changes of the text leave the blocks' line counts to the
  // one filling the document.
  void SetLoading(bool loading) { loading_ = loading; }
  // A block's direction comes from its first strong character and runs on
  // to its end: before `text` holding a right-to-left character or a
  // directional mark goes in at the caret, the joined lines of the blocks
  // it goes into get a block each, as such lines do when a note is opened.
  // True when blocks were split.
  bool SplitDirectionBlocks(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Every selection handed out (copy, cut, the X11 selection, a drag) passes
  // here; one from an encrypted note is told to the secret clipboard.
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Each block's user state is its count of lines (line separators + 1).
  void CountLines(int from, int added);
  // A relayout counts every block as one line until it is laid out again;
  // a block of several lines gets its count back, so that the scroll range
  // stays the note's count of lines.
  void RestoreLineCounts();

  // Ctrl+Left/Right and their selecting and deleting forms stop at a line
  // end inside a block as at a block's end; true when the key was handled.
  bool MoveByWord(QKeyEvent* event);
  // The line (between block ends and line separators) holding `position`.
  void LineAt(int position, int& start, int& end) const;

  SimpleEditor* editor_;
  bool loading_ = false;
  // A third click soon after a double click selects the line under it, and
  // a drag after it goes on by whole lines.
  QElapsedTimer doubleClicked_;
  QPoint doubleClickAt_;
  bool selectingLines_ = false;
  int lineStart_ = 0;
  int lineEnd_ = 0;
};

class SimpleEditor : public QObject, public MemoDetailsView {
  Q_OBJECT

 public:
  explicit SimpleEditor(QObject* parent = nullptr);
  ~SimpleEditor() override;

  [[nodiscard]] bool Create(QWidget* parent, const QFont* font) override;
  void SetTabstop() override;
  [[nodiscard]] bool SetFolding(bool wrap) override;
  void SetReadOnly(bool readOnly) override;
  [[nodiscard]] bool IsReadOnly() const override { return readOnly_; }
  void NotifyStatus() override;
  void NotifyTouched(bool touched) override;
  void Show(bool show) override;
  void SetFocus() override;
  void SetFont(const QFont& font) override;
  void MoveWindow(int x, int y, int width, int height) override;
  bool OnCommand(int command) override;
  bool OnHotKey(int hotKeyId) override;
  void OnGetFocus() override;
  void SetMemo(std::u16string_view text, int caret, bool readOnly) override;
  [[nodiscard]] bool GetMemo(SecureText& text) const override;
  [[nodiscard]] bool ShowsExactly(std::u16string_view text) const override;
  void SetMemoBytes(std::string_view bytes, int caret, bool readOnly) override;
  [[nodiscard]] bool ShowsExactlyBytes(std::string_view bytes) const override;
  [[nodiscard]] bool IsModified() const override;
  void ResetModify() override;
  int GetCaretIndex() const override;
  int GetLoadedCaretIndex() const override { return loadedCaret_; }
  void SelectAll() override;
  [[nodiscard]] bool Search(bool fromTop, bool forward, bool showMessage) override;

  // The shown edit window, and the two by kind.
  EditWindow* ActiveWindow() const { return active_; }
  EditWindow* WrapWindow() const { return wrapWindow_; }
  EditWindow* NoWrapWindow() const { return noWrapWindow_; }
  [[nodiscard]] bool IsWrapping() const { return active_ == wrapWindow_; }
  [[nodiscard]] bool IsVisible() const { return visible_; }

  // Inserts date stamp 1 or 2 in place of the selection.
  bool InsertDateStamp(int which);
  // True while the note shown is an encrypted one.
  [[nodiscard]] bool ShowsEncryptedNote() const;

  // For tests: chooses from the context menu instead of running it (the one
  // popup hook of ui/PopupMenu.h).
  static void SetMenuChooserForTesting(PopupMenuChooser chooser) {
    SetPopupMenuChooserForTesting(std::move(chooser));
  }

 private:
  friend class EditWindow;

  // Key handling of both windows; true when the key was consumed.
  [[nodiscard]] bool FilterKey(EditWindow* window, QKeyEvent* event);
  void ShowContextMenu(EditWindow* window, const QPoint& globalPos);
  void ApplyTabstop(EditWindow* window);
  // Lets go of what a window shows: its undo and redo stacks are dropped and
  // its document emptied, without the removal being recorded for undo.
  static void WipeWindow(EditWindow* window);
  // After a load: the caret to the loaded position (with "KeepCaret"), in
  // view, and the status told.
  void PlaceLoadedCaret();

  EditWindow* active_ = nullptr;
  // Children of the frame's client widget, which may go first.
  QPointer<EditWindow> wrapWindow_;
  QPointer<EditWindow> noWrapWindow_;
  bool visible_ = false;
  bool readOnly_ = false;
  int loadedCaret_ = 0;
  bool lineFeeds_ = false;  // the loaded text has LF line ends
  // The bytes last loaded were found plain while they went in (see
  // ShowsExactlyBytes).
  bool plainBytesLoaded_ = false;
};
