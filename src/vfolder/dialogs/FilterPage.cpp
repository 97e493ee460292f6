/*
 * Shows the stages between a definition's source and its collector as list rows, and rebuilds the
 * chain from those rows. OnInit fills the list from the chain; after that the list order decides,
 * and Relink writes it back into the stages' next pointers. Adding, moving and deleting change the
 * list first and relink at once, while an edit changes the stage in place and leaves the links
 * alone. Rows and stages have separate lifetimes: the list owns the rows, the chain owns the
 * stages, so a deletion has to deal with both.
 */
#include "vfolder/dialogs/FilterPage.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ListColumns.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui_page139.h"
#include "vfolder/VFAgeFilter.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFCountLimit.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFSorter.h"
#include "vfolder/dialogs/FindFilterDialog.h"
#include "vfolder/dialogs/NumberFilterDialog.h"
#include "vfolder/dialogs/RowListSupport.h"
#include "vfolder/dialogs/SortFilterDialog.h"
#include "vfolder/dialogs/StageDialogHooks.h"
#include "vfolder/dialogs/TimestampFilterDialog.h"
#include "views/ViewSupport.h"

NERLO_FORM_TEMPLATE(139, Ui::Page139);

namespace {

constexpr DialogTextPair kTexts[] = {
    {FilterPage::kUpId, kMsgFilterUp},      {FilterPage::kDnId, kMsgFilterDown},
    {FilterPage::kDelId, kMsgFilterDelete}, {FilterPage::kFindId, kMsgFilterFind},
    {FilterPage::kNumId, kMsgFilterNum},    {FilterPage::kDateId, kMsgFilterDate},
    {FilterPage::kSortId, kMsgFilterSort},
};

// A null label gives an empty cell. The length of -1 makes QString read up to the terminating
// zero, so the label must be zero-terminated.
QString LabelText(const char16_t* text) {
  return text ? QString(reinterpret_cast<const QChar*>(text), -1) : QString();
}

// A stage that reports no condition gets an empty second column; whatever it may have left in
// `text` is ignored.
QString ConditionText(const VFStream& stage) {
  std::u16string text;
  if (!stage.ConditionLabel(text)) return QString();
  return QString::fromStdU16String(text);
}

}  // namespace

// A row of the list: the stage's two labels and the stage itself. The stage
// belongs to the chain; the row only points at it.
class FilterPage::StageRow : public QTreeWidgetItem {
 public:
  explicit StageRow(VFStream* stage) : stage_(stage) { Refresh(); }
  VFStream* Stage() const { return stage_; }
  // Both texts are read from the stage again, so a row shows changed settings only after this
  // call; EditRow makes it after an accepted edit.
  void Refresh() {
    setText(0, LabelText(stage_->KindLabel()));
    setText(1, ConditionText(*stage_));
  }

 private:
  VFStream* stage_;
};

FilterPage::FilterPage(VFDefinition* definition, PasswordManager* passwordManager)
    : PropertyPage(kTemplateId, kMsgFilterPage, nullptr),
      definition_(definition),
      passwordManager_(passwordManager) {}

FilterPage::~FilterPage() = default;

QTreeWidget* FilterPage::List() const { return DialogItemAs<QTreeWidget>(Window(), kListId); }

int FilterPage::RowCount() const { return RowCountOf(List()); }

// Null without a list or for a row out of range, since topLevelItem returns null there. The
// static_cast holds because OnInit and AppendStage put nothing but StageRow items into the list.
VFStream* FilterPage::RowStage(int row) const {
  QTreeWidget* list = List();
  auto* item = list ? static_cast<StageRow*>(list->topLevelItem(row)) : nullptr;
  return item ? item->Stage() : nullptr;
}

FilterPage::StageRow* FilterPage::SelectedRow() const { return SelectedRowOf<StageRow>(List()); }

void FilterPage::OnInit(QWidget* page) {
  // The stages listed here can be edited with their own dialogs.
  InstallVFStageDialogs();
  SetDialogTexts(page, -1, kTexts);
  QTreeWidget* list = List();
  if (!list) return;
  list->setColumnCount(2);
  list->setHeaderLabels({ToQ(Msg(kMsgFilterType)), ToQ(Msg(kMsgCondition))});
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setExpandsOnDoubleClick(false);
  if (definition_ && definition_->head) {
    // Starts behind the head, as the source is no row, and stops before the collector, which is
    // none either. The null test ends the walk on a chain that does not reach the collector.
    for (VFStream* stage = definition_->head->GetNext(); stage && stage != definition_->collector;
         stage = stage->GetNext()) {
      list->addTopLevelItem(new StageRow(stage));
    }
  }
  FitListColumns(list);
  // No row has been chosen yet, so there is nothing to move; UpdateButtons sets the state again
  // when the current row changes.
  for (int id : {kUpId, kDnId}) {
    if (QWidget* button = DialogItem(page, id)) button->setEnabled(false);
  }
  // The list is the context object of both connections, so they end with it and the lambdas are
  // not called for a list that is gone.
  QObject::connect(list, &QTreeWidget::currentItemChanged, list,
                   [this](QTreeWidgetItem*, QTreeWidgetItem*) { UpdateButtons(); });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                   [this](QTreeWidgetItem* item, int) { EditRow(item); });
  list->installEventFilter(new DeleteKeyFilter(list, [this] { DeleteSelected(); }));
}

// Returns 1 for a click on one of the page's seven buttons and 0 for other notifications and
// controls.
int FilterPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  (void)page;
  if (notifyCode != kNotifyClicked) return 0;
  switch (controlId) {
    case kUpId:
      MoveSelected(-1);
      return 1;
    case kDnId:
      MoveSelected(1);
      return 1;
    case kDelId:
      DeleteSelected();
      return 1;
    case kFindId:
      AddPattern();
      return 1;
    case kNumId:
      AddCount();
      return 1;
    case kDateId:
      AddAge();
      return 1;
    case kSortId:
      AddSort();
      return 1;
    default:
      return 0;
  }
}

bool FilterPage::OnApply(QWidget* page) {
  (void)page;
  Relink();
  return true;
}

// Cancelling does not bring the earlier chain back: moves, additions and edits stay in the
// definition, and deleted stages are gone.
void FilterPage::OnReset(QWidget* page) {
  (void)page;
  Relink();
}

void FilterPage::UpdateButtons() {
  if (QTreeWidget* list = List())
    EnableMoveButtons(Window(), list, list->currentItem(), kUpId, kDnId);
}

// Walks the rows with `tail` as the last stage linked so far. Rows A, B give source -> A -> B ->
// collector; an empty list gives source -> collector. Links are overwritten one after another, so
// the chain must not be walked until the collector is attached. A stage without a row is no longer
// reached from the source.
void FilterPage::Relink() {
  if (!definition_ || !definition_->head) return;
  VFStream* tail = definition_->head.get();
  const int count = RowCount();
  for (int i = 0; i < count; ++i) {
    VFStream* stage = RowStage(i);
    tail->SetNext(stage);
    tail = stage;
  }
  tail->SetNext(definition_->collector);
}

// Takes over `stage` in every case: it ends up in the chain or is deleted here. Callers therefore
// release their unique_ptr into this call and must not touch the stage afterwards.
void FilterPage::AppendStage(VFStream* stage) {
  QTreeWidget* list = List();
  if (!list) {
    // Without the list the stage could never be reached: not kept.
    delete stage;
    return;
  }
  auto* row = new StageRow(stage);
  list->addTopLevelItem(row);
  // Linked at once, so that the chain owns the new stage from now on.
  Relink();
  SelectOnlyRow(list, row);
  list->scrollToItem(row);
}

// `delta` is -1 for up and 1 for down; a move past either end does nothing.
void FilterPage::MoveSelected(int delta) {
  QTreeWidget* list = List();
  StageRow* row = SelectedRow();
  if (!list || !row) return;
  const int index = list->indexOfTopLevelItem(row);
  const int target = index + delta;
  if (target < 0 || target >= list->topLevelItemCount()) return;
  // Taking the row out does not delete it, and `target` counts positions after the removal. Moving
  // A down in A, B, C: index 0, target 1, the list becomes B, C, and inserting at 1 gives B, A, C.
  list->takeTopLevelItem(index);
  list->insertTopLevelItem(target, row);
  Relink();
  SelectOnlyRow(list, row);
  list->setFocus();
  // The row's position has changed even where the current item is the same, so the buttons are not
  // left to the currentItemChanged signal.
  UpdateButtons();
}

void FilterPage::DeleteSelected() {
  QTreeWidget* list = List();
  StageRow* row = SelectedRow();
  if (!list || !row) return;
  const int index = list->indexOfTopLevelItem(row);
  // Fetched before the row is deleted, because the row holds the pointer to the stage.
  VFStream* stage = row->Stage();
  delete list->takeTopLevelItem(index);
  // Out of the chain before it goes, so that nothing reaches it again.
  Relink();
  delete stage;
  if (list->topLevelItemCount() == 0) {
    UpdateButtons();
    return;
  }
  // The row above becomes the selected one: deleting row 2 selects row 1. Deleting row 0 selects
  // the row that has moved up into its place.
  QTreeWidgetItem* next = list->topLevelItem(index > 0 ? index - 1 : 0);
  SelectOnlyRow(list, next);
  UpdateButtons();
}

void FilterPage::EditRow(QTreeWidgetItem* item) {
  auto* row = static_cast<StageRow*>(item);
  if (!row || !row->Stage()) return;
  // The stage keeps its place in the chain while its settings change, so the row's texts are
  // refreshed but nothing is relinked.
  if (row->Stage()->EditSettings(Window())) row->Refresh();
}

void FilterPage::AddPattern() {
  FindFilterDialog dialog(VFPatternSettings{});
  const int result = dialog.Run(Window());
  // A result that is neither OK nor Cancel means the dialog could not be shown, which is reported;
  // Cancel ends quietly.
  if (result != IDOK && result != IDCANCEL) {
    ModalMessageBox(Window(), Msg(kMsgInitDialogFailed), u"Nerlo", MB_OK | MB_ICONERROR);
    return;
  }
  if (result != IDOK) return;
  const VFPatternSettings& s = dialog.Settings();
  auto stage = std::make_unique<VFPatternFilter>();
  // When Init fails, the unique_ptr frees the stage on return, before list or chain have seen it.
  if (!stage->Init(s.pattern, s.caseSensitive, s.includeEncrypted, s.fileNameOnly, s.invert,
                   passwordManager_)) {
    ModalMessageBox(Window(), Msg(kMsgPatternFailed), u"Nerlo", MB_OK | MB_ICONWARNING);
    return;
  }
  AppendStage(stage.release());
}

// The caller names Stage and the setting types are deduced: AppendNew<VFAgeFilter>(days, newer)
// calls Init(days, newer). The definition can stay out of the header because its callers are in
// this file.
template <class Stage, class... Settings>
void FilterPage::AppendNew(const Settings&... settings) {
  auto stage = std::make_unique<Stage>();
  // A count, age or sort stage fails to start only for want of memory.
  if (!stage->Init(settings...)) {
    ModalMessageBox(Window(), Msg(kMsgNotEnoughMemory), u"Nerlo", MB_OK | MB_ICONERROR);
    return;
  }
  AppendStage(stage.release());
}

void FilterPage::AddCount() {
  NumberFilterDialog dialog(0);
  // The dialog accepts OK only for a number above 0, so the stage never starts with a count of 0.
  if (dialog.Run(Window()) == IDOK) AppendNew<VFCountLimit>(dialog.Number());
}

void FilterPage::AddAge() {
  TimestampFilterDialog dialog(0, true);
  // The reference time is taken now, when the stage is made.
  if (dialog.Run(Window()) == IDOK) AppendNew<VFAgeFilter>(dialog.Days(), dialog.IsNewer());
}

void FilterPage::AddSort() {
  SortFilterDialog dialog(0);
  if (dialog.Run(Window()) == IDOK) AppendNew<VFSorter>(dialog.Kind());
}
