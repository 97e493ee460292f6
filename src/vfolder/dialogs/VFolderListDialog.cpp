/*
 * Lists virtual folder definitions as rows and lets the user edit them before they are handed to
 * the manager. OnInit has the manager enumerate its definitions into a RowSink, which wraps each
 * in a DefinitionRow that owns it. The buttons, the Delete key and double clicks then change the
 * rows and their records together, with updating_ keeping the code's own row changes from being
 * taken for renames. OnOK moves the records out in list order and passes them to SaveAll; on
 * Cancel they are destroyed with their rows.
 */
#include "vfolder/dialogs/VFolderListDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ListColumns.h"
#include "ui/ModalMessageBox.h"
#include "ui_dialog126.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFXmlWriter.h"
#include "vfolder/dialogs/FilterSettingsSheet.h"
#include "vfolder/dialogs/RowListSupport.h"
#include "views/MemoSelectView.h"
#include "views/TreeViewItem.h"
#include "views/ViewSupport.h"

NERLO_FORM_TEMPLATE(126, Ui::Dialog126);

namespace {

constexpr DialogTextPair kTexts[] = {
    {VFolderListDialog::kSaveId, kMsgVFolderSave},
    {VFolderListDialog::kUpId, kMsgVFolderUp},
    {VFolderListDialog::kDnId, kMsgVFolderDown},
    {VFolderListDialog::kNewId, kMsgVFolderNew},
    {VFolderListDialog::kDelId, kMsgVFolderDelete},
    {VFolderListDialog::kRenId, kMsgVFolderRename},
    {IDOK, kMsgOk},
    {IDCANCEL, kMsgCancel},
};

int ImageOf(const VFDefinition& definition) {
  return definition.saved ? kImageVFolder : kImageFolderMarked;
}

QString NameOf(const VFDefinition& definition) {
  return definition.name ? QString::fromStdU16String(*definition.name) : QString();
}

}  // namespace

// A row owns its definition: destroying the row (closing the dialog,
// deleting it) destroys the definition and its chain.
class VFolderListDialog::DefinitionRow : public QTreeWidgetItem {
 public:
  explicit DefinitionRow(std::unique_ptr<VFDefinition> definition)
      : definition_(std::move(definition)) {
    // Without this flag neither the edit key nor RenameSelected could open the in-place editor.
    setFlags(flags() | Qt::ItemIsEditable);
  }
  ~DefinitionRow() override {
    if (definition_) DestroyDefinition(*definition_);
  }
  VFDefinition& Definition() { return *definition_; }
  std::unique_ptr<VFDefinition>& Owned() { return definition_; }
  // Takes over the new definition after destroying the old one, so pointers into the old chain are
  // invalid afterwards.
  void Replace(std::unique_ptr<VFDefinition> definition) {
    if (definition_) DestroyDefinition(*definition_);
    definition_ = std::move(definition);
  }

 private:
  std::unique_ptr<VFDefinition> definition_;
};

// Receives the definitions of Enumerate as rows.
class VFolderListDialog::RowSink : public VFDefinitionSink {
 public:
  explicit RowSink(VFolderListDialog* dialog) : dialog_(dialog) {}
  bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                    VFCollector* collector) override {
    auto definition = std::make_unique<VFDefinition>();
    definition->name = std::u16string(name);
    definition->saved = saved;
    definition->head = std::move(head);
    definition->collector = collector;
    // Taken before the row is appended, so the count equals the index the row is about to get:
    // after three saved rows the first unsaved one records 3.
    if (!saved && firstUnsaved_ < 0) firstUnsaved_ = dialog_->RowCount();
    return dialog_->AppendRow(std::move(definition)) != nullptr;
  }
  int FirstUnsaved() const { return firstUnsaved_; }

 private:
  VFolderListDialog* dialog_;
  int firstUnsaved_ = -1;
};

VFolderListDialog::VFolderListDialog(const MemoSelectView* tree, VFManager* manager)
    : ModalDialog(126, kMsgVFolderSettings, kTexts), tree_(tree), manager_(manager) {}

// Any result other than IDOK reaches the caller as IDCANCEL.
int VFolderListDialog::Run(QWidget* owner) {
  const int result = ModalDialog::Run(owner);
  return result == IDOK ? IDOK : IDCANCEL;
}

QTreeWidget* VFolderListDialog::List() const {
  return DialogItemAs<QTreeWidget>(Window(), kListId);
}

int VFolderListDialog::RowCount() const { return RowCountOf(List()); }

// An index outside the list gives nullptr. The pointer belongs to the row and lasts only until the
// row is deleted or its definition replaced.
const VFDefinition* VFolderListDialog::RowDefinition(int row) const {
  QTreeWidget* list = List();
  auto* item = list ? static_cast<DefinitionRow*>(list->topLevelItem(row)) : nullptr;
  return item ? &item->Definition() : nullptr;
}

VFolderListDialog::DefinitionRow* VFolderListDialog::SelectedRow() const {
  return SelectedRowOf<DefinitionRow>(List());
}

void VFolderListDialog::ShowRowImage(DefinitionRow* row) {
  const int image = ImageOf(row->Definition());
  // Setting data or an icon on a row already in the list emits itemChanged. The flag makes
  // OnLabelEdited ignore that; otherwise a definition without a name would gain an empty one. The
  // old value is restored, not false, so that calls can nest.
  const bool old = updating_;
  updating_ = true;
  row->setData(0, kImageRole, image);
  if (tree_) row->setIcon(0, tree_->ImageIcon(image));
  updating_ = old;
}

VFolderListDialog::DefinitionRow* VFolderListDialog::AppendRow(
    std::unique_ptr<VFDefinition> definition) {
  QTreeWidget* list = List();
  if (!list) return nullptr;
  // From here the row owns the definition, and once added to the list, the list owns the row.
  auto* row = new DefinitionRow(std::move(definition));
  const bool old = updating_;
  updating_ = true;
  row->setText(0, NameOf(row->Definition()));
  updating_ = old;
  ShowRowImage(row);
  list->addTopLevelItem(row);
  return row;
}

void VFolderListDialog::OnInit(QDialog* dialog) {
  QTreeWidget* list = List();
  if (!list) return;
  list->setColumnCount(1);
  list->setHeaderLabels({ToQ(Msg(kMsgVFolderName))});
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the edit key starts a rename by itself; a double click is left free to open the filter
  // settings.
  list->setEditTriggers(QAbstractItemView::EditKeyPressed);
  list->setExpandsOnDoubleClick(false);
  if (tree_) list->setIconSize(tree_->iconSize());
  // These three act on a selected row, and none is selected yet. OnRowFocused enables them as the
  // row allows.
  for (int id : {kSaveId, kUpId, kDnId}) {
    if (QWidget* control = DialogItem(dialog, id)) control->setEnabled(false);
  }
  savedCount_ = 0;
  if (manager_) {
    RowSink sink(this);
    // A copy that fails only shortens the list.
    (void)manager_->Enumerate(sink);
    // With three saved and two unsaved definitions this gives 3; with no unsaved one, every row
    // counts as saved.
    savedCount_ = sink.FirstUnsaved() >= 0 ? sink.FirstUnsaved() : RowCount();
  }
  FitListColumns(list);
  // Connected after the list is filled, so that building the rows does not run the handlers.
  QObject::connect(list, &QTreeWidget::currentItemChanged, list,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnRowFocused(current); });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                   [this](QTreeWidgetItem* item, int) { EditFilters(item); });
  QObject::connect(list, &QTreeWidget::itemChanged, list,
                   [this](QTreeWidgetItem* item, int) { OnLabelEdited(item); });
  list->installEventFilter(new DeleteKeyFilter(list, [this] { DeleteSelected(); }));
}

int VFolderListDialog::OnCommand(QDialog* dialog, int controlId, int notifyCode) {
  (void)dialog;
  // Returns 1 for the six buttons handled here and 0 for the rest, OK and Cancel among them.
  if (notifyCode != kNotifyClicked) return 0;
  switch (controlId) {
    case kSaveId:
      OnSaveClicked();
      return 1;
    case kUpId:
      MoveSelected(-1);
      return 1;
    case kDnId:
      MoveSelected(1);
      return 1;
    case kNewId:
      NewDefinition();
      return 1;
    case kDelId:
      DeleteSelected();
      return 1;
    case kRenId:
      RenameSelected();
      return 1;
    default:
      return 0;
  }
}

void VFolderListDialog::OnRowFocused(QTreeWidgetItem* item) {
  QTreeWidget* list = List();
  // The current item is null when the list has lost its last row.
  if (!list || !item) return;
  auto* row = static_cast<DefinitionRow*>(item);
  if (auto* save = DialogItemAs<QAbstractButton>(Window(), kSaveId)) {
    save->setEnabled(true);
    save->setChecked(row->Definition().saved);
  }
  EnableMoveButtons(Window(), list, item, kUpId, kDnId);
}

// The row must not be null. The list is not checked here, because callers get the row from
// SelectedRow, which gives nullptr without a list.
void VFolderListDialog::Reinsert(DefinitionRow* row, int index) {
  QTreeWidget* list = List();
  const int from = list->indexOfTopLevelItem(row);
  if (from < 0) return;
  // `index` counts positions with the row already taken out. In a list of four, moving row 1 down
  // passes 2: three rows remain, and inserting at 2 leaves the row at index 2.
  list->takeTopLevelItem(from);
  index = std::clamp(index, 0, list->topLevelItemCount());
  list->insertTopLevelItem(index, row);
  ShowRowImage(row);
  SelectOnlyRow(list, row);
  // The focus notification does not come again when the same row stays
  // current, so the buttons follow the new position here.
  OnRowFocused(row);
}

void VFolderListDialog::OnSaveClicked() {
  DefinitionRow* row = SelectedRow();
  auto* save = DialogItemAs<QAbstractButton>(Window(), kSaveId);
  if (!row || !save) return;
  // The saved group is the top of the list: a row joining it goes to its
  // end, a row leaving it goes to just after it.
  if (save->isChecked()) {
    // The record changes before Reinsert, which draws the image and sets the check box from it.
    // With two saved rows, a row at index 4 goes to index 2 and the count becomes 3.
    row->Definition().saved = true;
    Reinsert(row, savedCount_);
    ++savedCount_;
  } else {
    row->Definition().saved = false;
    // Counted down first, because the row itself no longer belongs to the group: with three saved
    // rows, the first one leaves two above it and goes to index 2.
    --savedCount_;
    Reinsert(row, savedCount_);
  }
}

void VFolderListDialog::MoveSelected(int delta) {
  QTreeWidget* list = List();
  DefinitionRow* row = SelectedRow();
  if (!list || !row) return;
  const int index = list->indexOfTopLevelItem(row) + delta;
  // Up on the first row gives -1 and Dn on the last gives the row count; both do nothing.
  if (index < 0 || index >= list->topLevelItemCount()) return;
  Reinsert(row, index);
  list->setFocus();
}

// Builds the smallest chain, a folder source followed by a collector, and lets the user set it up
// in the sheet. A row appears only after the sheet is confirmed.
void VFolderListDialog::NewDefinition() {
  auto definition = std::make_unique<VFDefinition>();
  auto* source = new VFFolderSource;
  definition->head.reset(source);
  auto* collector = new VFCollector;
  // The collector is not linked to the source yet, so it is deleted on its own; the source already
  // belongs to `head` and goes with the definition.
  if (!source->Init(std::u16string(), false) || !collector->Init()) {
    delete collector;
    DestroyDefinition(*definition);
    ModalMessageBox(Window(), Msg(kMsgNotEnoughMemory), u"Nerlo", MB_OK | MB_ICONERROR);
    return;
  }
  source->SetNext(collector);
  definition->collector = collector;
  PasswordManager* passwords = manager_ ? manager_->GetPasswordManager() : nullptr;
  // The sheet edits this definition in place, so the chain has to be complete before it opens.
  if (RunFilterSettingsSheet(*definition, passwords, Window()) != 1) {
    // Cancelled: nothing is kept and the name counter does not move.
    DestroyDefinition(*definition);
    return;
  }
  definition->name = manager_ ? manager_->NextName() : std::u16string();
  definition->saved = true;
  DefinitionRow* row = AppendRow(std::move(definition));
  if (!row) return;
  QTreeWidget* list = List();
  SelectOnlyRow(list, row);
  list->scrollToItem(row);
  OnRowFocused(row);
}

// Serves both the Del button and the Delete key, and asks before anything is removed.
void VFolderListDialog::DeleteSelected() {
  QTreeWidget* list = List();
  DefinitionRow* row = SelectedRow();
  if (!list || !row) return;
  if (ModalMessageBox(Window(), Msg(kMsgDeleteVFolderQuestion), Msg(kMsgDeleteVFolder),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The row destroys its definition with it.
  delete list->takeTopLevelItem(list->indexOfTopLevelItem(row));
}

void VFolderListDialog::RenameSelected() {
  QTreeWidget* list = List();
  DefinitionRow* row = SelectedRow();
  if (!list || !row) return;
  // The focus is still on the button that was clicked; the list takes it before the editor opens.
  list->setFocus();
  list->editItem(row, 0);
}

void VFolderListDialog::OnLabelEdited(QTreeWidgetItem* item) {
  // itemChanged also reports changes made by the code itself, which updating_ marks.
  if (updating_ || !item) return;
  auto* row = static_cast<DefinitionRow*>(item);
  // Any text the edit ended with, the empty one included; names are not
  // checked.
  row->Definition().name = FromQ(item->text(0));
}

void VFolderListDialog::EditFilters(QTreeWidgetItem* item) {
  if (!item) return;
  auto* row = static_cast<DefinitionRow*>(item);
  // The sheet works on a copy, so that Cancel leaves the row as it was.
  std::unique_ptr<VFDefinition> copy = DuplicateDefinition(row->Definition());
  if (!copy) {
    ModalMessageBox(Window(), Msg(kMsgNotEnoughMemory), u"Nerlo", MB_OK | MB_ICONERROR);
    return;
  }
  // Without a manager the sheet gets no password manager.
  PasswordManager* passwords = manager_ ? manager_->GetPasswordManager() : nullptr;
  if (RunFilterSettingsSheet(*copy, passwords, Window()) != 1) {
    DestroyDefinition(*copy);
    return;
  }
  // The row takes the edited copy and destroys its former definition; the row itself keeps its
  // place and selection.
  row->Replace(std::move(copy));
}

// Runs on OK only. It returns true even when saving fails, so the dialog closes either way.
bool VFolderListDialog::OnOK() {
  QTreeWidget* list = List();
  if (!list || !manager_) return true;
  // The rows' records in list order. SaveAll moves the unsaved ones into the
  // VFManager and leaves their records empty; the rest go with the array.
  std::vector<VFDefinition> definitions;
  definitions.reserve(static_cast<std::size_t>(list->topLevelItemCount()));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    auto* row = static_cast<DefinitionRow*>(list->topLevelItem(i));
    definitions.push_back(std::move(row->Definition()));
    // The row still destroys its record when the dialog goes. An empty record keeps it from
    // touching what now belongs to the array.
    row->Definition() = VFDefinition{};
  }
  // A failed save is not reported: the old file stays as it was. Only a
  // value the file cannot hold is told, since retrying cannot help.
  if (!manager_->SaveAll(definitions) && GetLastError() == kErrorNotXmlText) {
    ModalMessageBox(Window(), Msg(kMsgNotXmlText), u"ERROR", MB_OK | MB_ICONERROR);
  }
  // Comes after SaveAll, which needs the chains intact.
  for (VFDefinition& definition : definitions) DestroyDefinition(definition);
  return true;
}
