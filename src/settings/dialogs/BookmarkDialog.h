// The "Edit bookmarks" dialog (dialog 134): the list view 1039 with the
// columns "Name" and "Path", Up (1040), Dn (1041) and Delete (1042). OK
// rebuilds the list from the rows top to bottom (a row whose location gives no
// title is dropped); Cancel leaves the list as it was.
#pragma once

#include "ui/ModalDialog.h"

class BookmarkList;

constexpr int kBookmarkDialogId = 134;
constexpr int kBookmarkListView = 1039;  // a QTreeWidget, two columns, several rows selectable
constexpr int kBookmarkUp = 1040;
constexpr int kBookmarkDown = 1041;
constexpr int kBookmarkDelete = 1042;

class BookmarkDialog : public ModalDialog {
 public:
  // Run: the dialog over its owner (dialog kBookmarkDialogId).
  explicit BookmarkDialog(BookmarkList* list);

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;
  int OnCommand(QDialog* dialog, int controlId, int notifyCode) override;

 private:
  void Move(QDialog* dialog, int step);
  void DeleteSelected(QDialog* dialog);

  BookmarkList* list_;
};
