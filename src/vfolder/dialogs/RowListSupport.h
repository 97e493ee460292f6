// What the row lists of the folder filter dialogs share: Delete in the list
// acts as the Del button, and a row that a command moved or added becomes the
// one selected, current row.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTreeWidget>
#include <functional>
#include <utility>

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
