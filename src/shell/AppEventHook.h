// What the device's message loop did before dispatching each message, as one
// filter over every event of the application: the password idle time-out, key
// presses and taps as activity, the action-key pairs (F23 + Enter gives the
// action command 30001, F24 + Escape return to the list 40022, unless
// "DisableExtraActionButton" is on), and the accelerator table of the active
// pane (117 for the tree, 118 for the editor).
#pragma once

#include <QKeySequence>
#include <QObject>
#include <span>

class PasswordManager;
class QWindow;

// What the hook acts on: the main frame, or a stand-in in tests.
class EventHookTarget {
 public:
  virtual ~EventHookTarget() = default;
  // The main window: the key filter and accelerators apply to it alone (a
  // modal dialog has its own window and, on the device, its own loop).
  virtual QWindow* HookWindow() const = 0;
  virtual int ActivePane() const = 0;
  // Queues a command (a posted command message).
  virtual void PostCommand(int command) = 0;
  // Dispatches a command now (a translated accelerator).
  virtual bool OnCommand(int command) = 0;
  virtual PasswordManager* GetPasswordManager() = 0;
};

struct Accelerator {
  QKeyCombination key;
  int command;
};

// Table 117 (tree pane) and table 118 (editor pane).
std::span<const Accelerator> TreeAccelerators();
std::span<const Accelerator> EditorAccelerators();
// The desktop keys of `pane` taken after its table: F2 (rename, tree only),
// Ctrl+Q (exit) and F5 (read the selected folder and the note shown again).
std::span<const Accelerator> DesktopAccelerators(int pane);
// The command of `key` in the table of `pane` (kPaneTree / kPaneEditor) or in
// its desktop keys, or 0.
int TranslateAccelerator(int pane, QKeyCombination key);
// The first key giving `command` in `pane` (also the cut, copy and paste
// keys the panes take themselves), or an empty sequence: what menus and
// tooltips show.
QKeySequence ShortcutOf(int pane, int command);

class AppEventHook : public QObject {
  Q_OBJECT

 public:
  // Hooks the application; `target` receives commands (may be set later).
  explicit AppEventHook(EventHookTarget* target = nullptr, QObject* parent = nullptr);
  ~AppEventHook() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the key event is dropped.
  [[nodiscard]] bool FilterActionKeys(QEvent* event);

  EventHookTarget* frame_;
  bool enterDownPending_ = false;
  bool enterUpPending_ = false;
  bool escapeDownPending_ = false;
  bool escapeUpPending_ = false;
};
