// Label editing: the edited text is committed only when the item's Rename
// agrees; otherwise the old label stays.
#pragma once

#include <QStyledItemDelegate>

class MemoSelectView;

class MemoSelectLabelDelegate : public QStyledItemDelegate {
 public:
  explicit MemoSelectLabelDelegate(MemoSelectView* view);

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 private:
  MemoSelectView* view_;
  mutable bool committing_ = false;
};
