// What the row lists of the folder filter dialogs share: Delete in the list
// acts as the Del button, a row that a command moved or added becomes the
// one selected, current row, and Up and Dn are enabled only where the
// current row can move that way.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTreeWidget>
#include <functional>
#include <utility>

#include "ui/ModalDialog.h"

// Installed on a list: Delete calls `onDelete` and goes no further.
class DeleteKeyFilter : public QObject {
 public:
  DeleteKeyFilter(QObject* parent, std::function<void()> onDelete)
      : QObject(parent), onDelete_(std::move(onDelete)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      onDelete_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onDelete_;
};

// `row` becomes the only selected row and the current one.
inline void SelectOnlyRow(QTreeWidget* list, QTreeWidgetItem* row) {
  list->clearSelection();
  list->setCurrentItem(row);
  row->setSelected(true);
}

// The selected row of a single-selection list, as the list's own row class;
// nullptr without a list or a selection.
template <class Row>
Row* SelectedRowOf(const QTreeWidget* list) {
  if (!list) return nullptr;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : static_cast<Row*>(selected.front());
}

// The number of rows, 0 without a list.
inline int RowCountOf(const QTreeWidget* list) { return list ? list->topLevelItemCount() : 0; }

// Up (control `upId` of `dialog`) is enabled when `row` is not the first row
// of the list, Dn (`dnId`) when it is not the last; both are off without a
// row.
inline void EnableMoveButtons(QWidget* dialog, const QTreeWidget* list, QTreeWidgetItem* row,
                              int upId, int dnId) {
  const int index = row ? list->indexOfTopLevelItem(row) : -1;
  if (QWidget* up = DialogItem(dialog, upId)) up->setEnabled(index > 0);
  if (QWidget* dn = DialogItem(dialog, dnId))
    dn->setEnabled(index >= 0 && index < list->topLevelItemCount() - 1);
}
