#include "shell/AppEventHook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <iterator>

#include "crypt/PasswordManager.h"
#include "settings/Property.h"
#include "ui/CommandIds.h"
#include "views/LiveFilter.h"

namespace {

constexpr Accelerator kTable117[] = {
    {Qt::CTRL | Qt::Key_E, kCmdEncrypt},         {Qt::CTRL | Qt::Key_F, kCmdFind},
    {Qt::CTRL | Qt::Key_G, kCmdQuickFilter},     {Qt::CTRL | Qt::Key_N, kCmdNewMemo},
    {Qt::CTRL | Qt::Key_P, kCmdDecrypt},         {QKeyCombination(Qt::Key_Delete), kCmdDelete},
    {QKeyCombination(Qt::Key_F3), kCmdFindNext}, {Qt::SHIFT | Qt::Key_F3, kCmdFindPrev},
};

constexpr Accelerator kTable118[] = {
    {Qt::CTRL | Qt::Key_1, kCmdInsertDate1},
    {Qt::CTRL | Qt::Key_2, kCmdInsertDate2},
    {Qt::CTRL | Qt::Key_A, kCmdSelectAll},
    {Qt::CTRL | Qt::Key_B, kCmdToggleReadOnly},
    {Qt::CTRL | Qt::Key_F, kCmdFind},
    {Qt::CTRL | Qt::Key_S, kCmdSave},
    {QKeyCombination(Qt::Key_Escape), kCmdReturnList},
    {QKeyCombination(Qt::Key_F3), kCmdFindNext},
    {Qt::SHIFT | Qt::Key_F3, kCmdFindPrev},
    {Qt::CTRL | Qt::Key_Z, kCmdUndo},
};

// Keys a desktop user expects beside the device's tables: F2 renames the
// selected tree item, Ctrl+Q leaves through the same path as Exit, Ctrl+K
// opens the live filter above the tree from either pane, F5 reads the
// selected folder (and the note shown) from disk again.
constexpr Accelerator kDesktopTreeKeys[] = {
    {QKeyCombination(Qt::Key_F2), kCmdRename},
    {Qt::CTRL | Qt::Key_Q, kCmdExit},
    {Qt::CTRL | Qt::Key_K, kCmdLiveFilter},
    {QKeyCombination(Qt::Key_F5), kCmdRefresh},
};
constexpr Accelerator kDesktopEditorKeys[] = {
    {Qt::CTRL | Qt::Key_Q, kCmdExit},
    {Qt::CTRL | Qt::Key_K, kCmdLiveFilter},
    {QKeyCombination(Qt::Key_F5), kCmdRefresh},
};

// Keys the panes take themselves (the tree in its key handling, the text
// areas as every text box does): not translated here, only shown beside
// their menu items.
constexpr Accelerator kPaneOwnKeys[] = {
    {Qt::CTRL | Qt::Key_X, kCmdCut},
    {Qt::CTRL | Qt::Key_C, kCmdCopy},
    {Qt::CTRL | Qt::Key_V, kCmdPaste},
};

// The action keys of the device stand as F23 (with Enter: the action
// command) and F24 (with Escape: return to the list).
constexpr int kActionEnterKey = Qt::Key_F23;
constexpr int kActionEscapeKey = Qt::Key_F24;

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A label being edited in place (a rename in the tree) is a text box of its
// own: its keys are typing, not the pane's accelerators, so that Delete
// removes a character and not the item being renamed. So is the one-line
// field of the live filter above the tree.
bool InlineEditorHasFocus() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || qobject_cast<QAbstractItemView*>(focus)) return false;
  if (dynamic_cast<LiveFilter*>(focus)) return true;
  for (QWidget* w = focus->parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<QAbstractItemView*>(w)) return true;
  return false;
}

}  // namespace

std::span<const Accelerator> TreeAccelerators() { return kTable117; }
std::span<const Accelerator> EditorAccelerators() { return kTable118; }

std::span<const Accelerator> DesktopAccelerators(int pane) {
  if (pane == kPaneTree) return kDesktopTreeKeys;
  return kDesktopEditorKeys;
}

int TranslateAccelerator(int pane, QKeyCombination key) {
  const Qt::KeyboardModifiers mods =
      key.keyboardModifiers() &
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QKeyCombination plain(mods, key.key());
  for (const Accelerator& a : pane == kPaneTree ? TreeAccelerators() : EditorAccelerators())
    if (a.key == plain) return a.command;
  for (const Accelerator& a : DesktopAccelerators(pane))
    if (a.key == plain) return a.command;
  return 0;
}

QKeySequence ShortcutOf(int pane, int command) {
  for (const auto& table : {pane == kPaneTree ? TreeAccelerators() : EditorAccelerators(),
                            DesktopAccelerators(pane), std::span<const Accelerator>(kPaneOwnKeys)})
    for (const Accelerator& a : table)
      if (a.command == command) return QKeySequence(a.key);
  return QKeySequence();
}

AppEventHook::AppEventHook(EventHookTarget* target, QObject* parent)
    : QObject(parent), frame_(target) {
  qApp->installEventFilter(this);
}

AppEventHook::~AppEventHook() {
  if (qApp) qApp->removeEventFilter(this);
}

bool AppEventHook::FilterActionKeys(QEvent* event) {
  if (Property::Instance().disableExtraActionButton != 0) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  if (event->type() == QEvent::KeyPress) {
    if (k == kActionEnterKey) {
      enterDownPending_ = enterUpPending_ = true;
      return true;
    }
    if (k == kActionEscapeKey) {
      escapeDownPending_ = escapeUpPending_ = true;
      return true;
    }
    if (IsEnter(k) && enterDownPending_) {
      enterDownPending_ = false;
      return true;
    }
    if (k == Qt::Key_Escape && escapeDownPending_) {
      escapeDownPending_ = false;
      return true;
    }
    return false;
  }
  // Key release.
  if (k == kActionEnterKey || k == kActionEscapeKey) return true;
  if (IsEnter(k) && enterUpPending_) {
    enterUpPending_ = false;
    frame_->PostCommand(kCmdAction);
    return true;
  }
  if (k == Qt::Key_Escape && escapeUpPending_) {
    escapeUpPending_ = false;
    frame_->PostCommand(kCmdReturnList);
    return true;
  }
  return false;
}

bool AppEventHook::eventFilter(QObject* watched, QEvent* event) {
  // Every input event reaches its top-level window first and is then
  // forwarded to the widgets inside; looking at it there sees it once.
  if (!frame_ || !watched->isWindowType()) return false;
  const QEvent::Type type = event->type();
  const bool inMainWindow = watched == frame_->HookWindow();

  // The idle time-out is checked as the main loop did: not while a modal
  // box or dialog runs its own loop.
  if (!QApplication::activeModalWidget()) frame_->GetPasswordManager()->CheckTimeout();

  if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::TouchBegin ||
      type == QEvent::TabletPress)
    frame_->GetPasswordManager()->UpdateAccess();

  if (!inMainWindow || (type != QEvent::KeyPress && type != QEvent::KeyRelease)) return false;
  if (FilterActionKeys(event)) return true;
  if (type != QEvent::KeyPress || InlineEditorHasFocus()) return false;

  const auto* key = static_cast<QKeyEvent*>(event);
  if (int command = TranslateAccelerator(frame_->ActivePane(), key->keyCombination())) {
    frame_->OnCommand(command);
    return true;
  }
  return false;
}
