// What the find commands need from the window that runs them: the panes, the
// open note's MemoManager (which holds the current search engine and its
// restart flags), the password manager and its time-out. The main frame
// implements it, so the find commands never include the frame.
#pragma once

class MemoManager;
class MemoSelectView;
class MenuBar;
class PasswordManager;
class QWidget;

class FindHost {
 public:
  virtual ~FindHost() = default;

  // The window the find dialog, the progress dialog and the message boxes
  // belong to.
  virtual QWidget* DialogOwner() = 0;
  virtual MemoManager* GetMemoManager() const = 0;
  virtual MemoSelectView* GetSelectView() const = 0;
  virtual MenuBar* GetMenuBar() const = 0;
  virtual PasswordManager* GetPasswordManager() = 0;
  // kPaneTree (1) or kPaneEditor (2).
  virtual int ActivePane() const = 0;
  virtual void SwitchPane(int pane) = 0;
  // Set by Find when the search began in the tree: a search that runs out
  // of matches in the editor then goes on with the next note.
  virtual bool StartedInList() const = 0;
  virtual void SetStartedInList(bool flag) = 0;
  // The password time-out (timer 104): a password the tree search asked for
  // on its worker thread starts it here, on the window's thread.
  virtual bool PasswordTimerActive() const = 0;
  virtual bool StartPasswordTimer() = 0;
};
