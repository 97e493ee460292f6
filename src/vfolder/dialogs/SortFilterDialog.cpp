/*
 * Fills the combo box with eight sort orders and turns the chosen entry back into a sort kind.
 * OnInit selects the entry of the kind given to the constructor, and OnOK stores the new kind for
 * the caller to read.
 */
#include "vfolder/dialogs/SortFilterDialog.h"

#include <QComboBox>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui_dialog143.h"
#include "vfolder/VFSorter.h"

NERLO_FORM_TEMPLATE(143, Ui::Dialog143);

namespace {

constexpr DialogTextPair kTexts[] = {
    {SortFilterDialog::kLabelId, kMsgSortTypeLabel},
    {IDOK, kMsgOk},
    {IDCANCEL, kMsgCancel},
};

}  // namespace

SortFilterDialog::SortFilterDialog(int kind)
    : ModalDialog(143, kMsgSortFilter, kTexts), kind_(kind) {}

void SortFilterDialog::OnInit(QDialog* dialog) {
  auto* list = DialogItemAs<QComboBox>(dialog, kListId);
  if (!list) return;
  list->clear();
  for (int kind = kSortFileNameAsc; kind <= kSortFileNameAsc + 7; ++kind)
    list->addItem(QString::fromStdU16String(std::u16string(SortKindText(kind))));
  // Kinds count from 1 and entries from 0: kind 5 selects entry 4, which OnOK turns back into 5.
  // Kind 0 or 12 selects entry 0.
  const bool known = kind_ >= kSortFileNameDsc && kind_ <= kSortFileSizeDsc;
  list->setCurrentIndex(known ? kind_ - 1 : 0);
  list->setFocus();
}

bool SortFilterDialog::OnOK() {
  auto* list = DialogItemAs<QComboBox>(Window(), kListId);
  const int entry = list ? list->currentIndex() : -1;
  kind_ = entry < 0 ? 0 : entry + 1;
  return true;
}
