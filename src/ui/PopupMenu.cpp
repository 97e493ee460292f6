/*
 * One function-local chooser, built on first use, decides whether a menu goes to it or to
 * QMenu::exec; nullptr empties it.
 */
#include "ui/PopupMenu.h"

#include <QMenu>

namespace {

PopupMenuChooser& Chooser() {
  static PopupMenuChooser chooser;
  return chooser;
}

}  // namespace

QAction* RunPopupMenu(QMenu* menu, const QPoint& globalPos) {
  if (!menu) return nullptr;
  return Chooser() ? Chooser()(menu) : menu->exec(globalPos);
}

void SetPopupMenuChooserForTesting(PopupMenuChooser chooser) { Chooser() = std::move(chooser); }
