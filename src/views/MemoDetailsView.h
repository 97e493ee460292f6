// The editor pane as the main frame and the MemoManager see it: one note at a
// time as plain text, its location (none while the text was never saved) and
// the callback into the frame. SimpleEditor is the implementation.
//
// Texts given to and taken from the editor use CR LF line breaks, as the note
// files do, and caret positions count a line break as two characters; the
// editor converts to and from its widgets' own form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "foundation/SecureBuffer.h"
#include "views/MemoDetailsViewCallback.h"

class MemoManager;
class QFont;
class QWidget;

class MemoDetailsView : NonCopyable {
 public:
  // Deletes the callback object.
  virtual ~MemoDetailsView();

  // Creates both edit windows as hidden children of `parent` ("MemoDetails";
  // the wrapping one active), with the font when given and the tab stop.
  [[nodiscard]] virtual bool Create(QWidget* parent, const QFont* font) = 0;
  // One tab stop of "Tabstop" average characters.
  virtual void SetTabstop() = 0;
  // Switches to the other edit window, carrying the text and the modified
  // flag. False, nothing changed, when the text cannot be copied.
  [[nodiscard]] virtual bool SetFolding(bool wrap) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  [[nodiscard]] virtual bool IsReadOnly() const = 0;
  // Tells the callback whether the text is modified.
  virtual void NotifyStatus() = 0;
  virtual void NotifyTouched(bool touched) = 0;
  virtual void Show(bool show) = 0;
  virtual void SetFocus() = 0;
  virtual void SetFont(const QFont& font) = 0;
  virtual void MoveWindow(int x, int y, int width, int height) = 0;
  virtual bool OnCommand(int command) = 0;
  virtual bool OnHotKey(int hotKeyId) = 0;
  virtual void OnGetFocus() = 0;
  // Replaces the text (clears the modified flag); with "KeepCaret" the caret
  // goes to `caret`.
  virtual void SetMemo(std::u16string_view text, int caret, bool readOnly) = 0;
  // A copy of the whole text.
  [[nodiscard]] virtual bool GetMemo(SecureText& text) const = 0;
  // Right after SetMemo(text): true when GetMemo would give `text` back
  // exactly (told without making that copy where the text allows).
  [[nodiscard]] virtual bool ShowsExactly(std::u16string_view text) const = 0;
  // As SetMemo with the text of `bytes` in the device code page (a text
  // that page cannot decode shows empty). Where the page is UTF-8 the bytes
  // are decoded piece by piece into the editor, without a decoded copy of
  // the whole note beside it.
  virtual void SetMemoBytes(std::string_view bytes, int caret, bool readOnly) = 0;
  // Right after SetMemoBytes(bytes): as ShowsExactly with their text.
  [[nodiscard]] virtual bool ShowsExactlyBytes(std::string_view bytes) const = 0;
  [[nodiscard]] virtual bool IsModified() const = 0;
  virtual void ResetModify() = 0;
  virtual int GetCaretIndex() const = 0;
  virtual int GetLoadedCaretIndex() const = 0;
  virtual void SelectAll() = 0;
  // Finds the current search in the text and selects the match.
  [[nodiscard]] virtual bool Search(bool fromTop, bool forward, bool showMessage) = 0;

  // The location of the note shown (nullptr: none).
  void SetLocation(const char16_t* uri);
  void SetLocation(std::u16string_view uri) { location_ = std::u16string(uri); }
  const char16_t* GetLocation() const { return location_ ? location_->c_str() : nullptr; }
  // Empty text, caret 0, editable, no location.
  void Clear();

  void SetCallback(std::unique_ptr<MemoDetailsViewCallback> callback) {
    callback_ = std::move(callback);
  }
  void SetMemoManager(MemoManager* manager) { memoManager_ = manager; }
  MemoManager* GetMemoManager() const { return memoManager_; }

 protected:
  std::unique_ptr<MemoDetailsViewCallback> callback_;
  std::optional<std::u16string> location_;
  MemoManager* memoManager_ = nullptr;
};
