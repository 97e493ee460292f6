// What the editor view asks of the window that holds it. The main frame
// implements it (MainFrame::EditorCallback); the editor view owns the object
// and deletes it with itself.
#pragma once

#include <string>

class MemoDetailsView;
class SearchEngine;

class MemoDetailsViewCallback {
 public:
  virtual ~MemoDetailsViewCallback() = default;
  // The editor got the focus (only acted on in two-pane layout).
  virtual void OnEditorFocus(MemoDetailsView* view) = 0;
  // The editor's modified flag may have changed: Save follows it.
  virtual void OnEditorModified(MemoDetailsView* view) = 0;
  virtual void OnReadOnlyChange(MemoDetailsView* view) = 0;
  virtual void SetEditorSearchRestart(bool flag) = 0;
  // The current search, or nullptr; `forward` is the direction asked for.
  virtual SearchEngine* GetCurrentSearch(MemoDetailsView* view, bool forward) = 0;
  // The folder of the open note, for the date stamps.
  [[nodiscard]] virtual bool GetCurrentNotePath(MemoDetailsView* view, std::u16string& path) = 0;
};
