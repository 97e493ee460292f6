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

class MainFrame;

struct Accelerator {
  QKeyCombination key;
  int command;
};

// Table 117 (tree pane) and table 118 (editor pane).
std::span<const Accelerator> TreeAccelerators();
std::span<const Accelerator> EditorAccelerators();
// The command of `key` in the table of `pane` (kPaneTree / kPaneEditor), or 0.
int TranslateAccelerator(int pane, QKeyCombination key);

class AppEventHook : public QObject {
  Q_OBJECT

 public:
  // Hooks the application; `frame` receives commands (may be set later).
  explicit AppEventHook(MainFrame* frame = nullptr, QObject* parent = nullptr);
  ~AppEventHook() override;
  void SetFrame(MainFrame* frame) { frame_ = frame; }
  // Back to the start state of the key filter (nothing pending).
  void ResetKeyFilter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the key event is dropped.
  bool FilterActionKeys(QEvent* event);

  MainFrame* frame_;
  bool enterDownPending_ = false;
  bool enterUpPending_ = false;
  bool escapeDownPending_ = false;
  bool escapeUpPending_ = false;
};
