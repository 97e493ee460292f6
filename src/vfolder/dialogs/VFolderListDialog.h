// Dialog 126 "Virtual folder settings": every virtual folder definition, the
// saved ones (those of "vfolder.xml") first, then the ones kept in memory.
// The user creates, deletes, renames and reorders them, marks which are
// saved, and opens a definition's filter settings. The dialog works on
// copies of the definitions: nothing reaches the file or the VFManager
// before OK, which saves the rows in list order.
#pragma once

#include <Qt>
#include <memory>

#include "ui/ModalDialog.h"

class MemoSelectView;
class QTreeWidget;
class QTreeWidgetItem;
class VFManager;
struct VFDefinition;

class VFolderListDialog : public ModalDialog {
 public:
  static constexpr int kListId = 1041;
  static constexpr int kSaveId = 1042;
  static constexpr int kUpId = 1043;
  static constexpr int kDnId = 1044;
  static constexpr int kNewId = 1045;
  static constexpr int kDelId = 1046;
  static constexpr int kRenId = 1047;
  // A row's image index (the tree's images: 8 saved, 6 unsaved) is kept
  // under this role beside its icon.
  static constexpr int kImageRole = Qt::UserRole + 1;

  // `tree` lends its images (may be null: rows without icons).
  VFolderListDialog(const MemoSelectView* tree, VFManager* manager);

  // Runs the dialog over `owner`: IDOK after the rows were saved, IDCANCEL.
  int Run(QWidget* owner) override;

  // While the dialog is open: the saved group's size and the rows.
  int SavedCount() const { return savedCount_; }
  int RowCount() const;
  const VFDefinition* RowDefinition(int row) const;

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;
  int OnCommand(QDialog* dialog, int controlId, int notifyCode) override;

 private:
  class DefinitionRow;
  class RowSink;

  QTreeWidget* List() const;
  DefinitionRow* SelectedRow() const;
  DefinitionRow* AppendRow(std::unique_ptr<VFDefinition> definition);
  // Takes the row out and puts it back at `index`, selected and focused.
  void Reinsert(DefinitionRow* row, int index);
  void OnRowFocused(QTreeWidgetItem* item);
  void OnSaveClicked();
  void MoveSelected(int delta);
  void NewDefinition();
  void DeleteSelected();
  void RenameSelected();
  void EditFilters(QTreeWidgetItem* item);
  void OnLabelEdited(QTreeWidgetItem* item);
  void ShowRowImage(DefinitionRow* row);

  const MemoSelectView* tree_;
  VFManager* manager_;
  int savedCount_ = 0;
  bool updating_ = false;
};
