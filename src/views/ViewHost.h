// What the views (tree, editor, MemoManager, tree items) need from the window
// that holds them. The views talk to the frame only through this interface so
// that src/views does not depend on src/shell/MainFrame.h.
//
// The main frame implements it; tests use a small double of their own. Each
// operation is described here once.
#pragma once

#include <string_view>

class NoteURI;

class ViewHost {
 public:
  virtual ~ViewHost() = default;

  // Loads a note into the editor; flags bit 0 (kOpenNoteForce) loads an
  // encrypted note without a held password and always shows the editor.
  virtual void OpenNote(std::u16string_view uri, unsigned flags) = 0;
  // As OpenNote without switching the pane; an encrypted note only with a
  // held password or `force`.
  virtual void PreviewNote(std::u16string_view uri, bool force) = 0;
  // Returns to the list; with `ask` the save question is asked. False when
  // the note stays open (Cancel or a failed save).
  [[nodiscard]] virtual bool CloseNote(bool ask) = 0;
  // kPaneTree (1) or kPaneEditor (2).
  virtual void SwitchPane(int pane) = 0;
  // Enables or disables a menu command (40019, 40024, 40025, 40030, 40035,
  // 40041, 40042, 40043, 40044, 40065, 40069).
  virtual void EnableCommand(int command, bool enabled) = 0;
  // The title from a note's headline while "SwitchWindowTitle" is on
  // (nullptr: the plain title, "Nerlo").
  virtual void SetTitle(const NoteURI* uri) = 0;
  // Queues a command for the frame, as a posted command message (WM_COMMAND).
  virtual void PostCommand(int command) = 0;
  // Queued request to show a pane: kSwitchViewEditor (0) or kSwitchViewTree
  // (1); any other value does nothing.
  virtual void PostSwitchView(int which) = 0;
  // Sends a command to the frame now: the active pane first, then the frame's
  // own table, then the bookmark range. True when someone took it.
  virtual bool OnCommand(int command) = 0;
  // The setting "UseTwoPane" as the frame applies it.
  [[nodiscard]] virtual bool TwoPanesOn() const = 0;
};
