// The one way a pane runs a popup menu, and the test hook that replaces the
// run: a chooser sees the menu exactly as it would be shown (texts, enabled
// states) and returns the action it picks, or nullptr for none.
#pragma once

#include <functional>

class QAction;
class QMenu;
class QPoint;

using PopupMenuChooser = std::function<QAction*(QMenu*)>;

// Runs `menu` at `globalPos` and returns the action chosen (nullptr when the
// menu was closed), or what the test chooser picks when one is set.
QAction* RunPopupMenu(QMenu* menu, const QPoint& globalPos);
// For tests: every popup of the program goes to `chooser` instead of being
// run (nullptr: popups run again).
void SetPopupMenuChooserForTesting(PopupMenuChooser chooser);
