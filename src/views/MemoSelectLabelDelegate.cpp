#include "views/MemoSelectLabelDelegate.h"

#include <QLineEdit>

#include "ui/QtStrings.h"
#include "views/MemoSelectView.h"

MemoSelectLabelDelegate::MemoSelectLabelDelegate(MemoSelectView* view)
    : QStyledItemDelegate(view), view_(view) {}

void MemoSelectLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line || committing_) return;
  // A message box during the rename takes the focus from the editor,
  // which commits again; that second commit is the same edit.
  committing_ = true;
  QTreeWidgetItem* node = view_->itemFromIndex(index);
  // The text is taken before the rename: a folder's rename collapses its
  // node, and the new image makes the view load the old label back into
  // the editor.
  const QString text = line->text();
  const bool keep = node && view_->EndLabelEdit(node, FromQ(text));
  committing_ = false;
  if (keep) model->setData(index, text, Qt::EditRole);
}
