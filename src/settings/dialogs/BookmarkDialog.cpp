/*
 * Lets the user reorder and delete bookmarks in a two-column list, with the rows of the widget as
 * the working copy. OnInit fills the rows from the BookmarkList, the Up, Down and Delete buttons
 * change only the rows, and OnOK empties the list and adds the locations again in row order. Until
 * OnOK runs the list is only read, so cancelling has nothing to undo.
 */
#include "settings/dialogs/BookmarkDialog.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <chrono>
#include <thread>

#include "settings/BookmarkList.h"
#include "settings/MessageTable.h"
#include "ui/ListColumns.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_dialog134.h"

NERLO_FORM_TEMPLATE(134, Ui::Dialog134);

namespace {

QTreeWidget* ListView(QDialog* dialog) {
  return DialogItemAs<QTreeWidget>(dialog, kBookmarkListView);
}

// The first selected row in row order, or -1.
int FirstSelectedRow(const QTreeWidget* list) {
  for (int row = 0; row < list->topLevelItemCount(); ++row)
    if (list->topLevelItem(row)->isSelected()) return row;
  return -1;
}

constexpr DialogTextPair kTexts[] = {{kBookmarkUp, kMsgBookmarkUp},
                                     {kBookmarkDown, kMsgBookmarkDown},
                                     {kBookmarkDelete, kMsgBookmarkDelete},
                                     {1, kMsgOk},
                                     {2, kMsgCancel}};

}  // namespace

// The pointer is stored, not the entries, so the list must outlive the dialog.
BookmarkDialog::BookmarkDialog(BookmarkList* list)
    : ModalDialog(kBookmarkDialogId, kMsgEditBookmarkCaption, kTexts), list_(list) {}

void BookmarkDialog::OnInit(QDialog* dialog) {
  QTreeWidget* list = ListView(dialog);
  if (!list) return;
  list->setColumnCount(2);
  list->setHeaderLabels({ToQ(Msg(kMsgBookmarkName)), ToQ(Msg(kMsgBookmarkPath))});
  list->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
  list->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (int i = 0; i < list_->Count(); ++i) {
    const BookmarkEntry& entry = list_->At(i);
    list->addTopLevelItem(new QTreeWidgetItem({ToQ(entry.title), ToQ(entry.location)}));
  }
  FitListColumns(list);
}

// Clicks other than on the three bookmark buttons fall through with 0, as does any other
// notification.
int BookmarkDialog::OnCommand(QDialog* dialog, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked) return 0;
  switch (controlId) {
    case kBookmarkUp:
      Move(dialog, -1);
      break;
    case kBookmarkDown:
      Move(dialog, 1);
      break;
    case kBookmarkDelete:
      DeleteSelected(dialog);
      break;
    default:
      break;
  }
  return 0;
}

// Swaps the texts of two neighbouring rows instead of moving the items. Only the first selected
// row moves: with rows A, B, C and B selected, step -1 gives row 1 and target 0, so the rows
// become B, A, C and row 0 is selected.
void BookmarkDialog::Move(QDialog* dialog, int step) {
  QTreeWidget* list = ListView(dialog);
  if (!list) return;
  const int row = FirstSelectedRow(list);
  if (row < 0) return;
  const int target = row + step;
  // The top row cannot go up nor the bottom row down; the rows and the selection then stay as they
  // are.
  if (target < 0 || target >= list->topLevelItemCount()) return;
  QTreeWidgetItem* from = list->topLevelItem(row);
  QTreeWidgetItem* to = list->topLevelItem(target);
  for (int column = 0; column < 2; ++column) {
    const QString text = from->text(column);
    from->setText(column, to->text(column));
    to->setText(column, text);
  }
  // The selection follows the text to its new row, so pressing the button again moves the same
  // bookmark on.
  from->setSelected(false);
  to->setSelected(true);
  // NoUpdate moves only the keyboard position; the selection has just been set by hand.
  list->setCurrentItem(to, 0, QItemSelectionModel::NoUpdate);
  list->setFocus(Qt::OtherFocusReason);
}

void BookmarkDialog::DeleteSelected(QDialog* dialog) {
  QTreeWidget* list = ListView(dialog);
  if (!list) return;
  if (ModalMessageBox(dialog, Msg(kMsgDeleteBookmarksQuestion), Msg(kMsgDeleteBookmarks),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Deleting a QTreeWidgetItem takes it out of its tree. selectedItems returns a list of its own,
  // so the rows vanishing meanwhile do not disturb the loop.
  qDeleteAll(list->selectedItems());
}

// Only the path column is read back. Add gets the location alone, so the title shown in column 0
// is not handed on.
bool BookmarkDialog::OnOK() {
  QTreeWidget* list = ListView(Window());
  list_->Clear();
  if (!list) return true;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    // Kept from the device, where each lookup was given a tick of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A row whose location gives no title any more is dropped.
    (void)list_->Add(FromQ(list->topLevelItem(row)->text(1)));
  }
  return true;
}
