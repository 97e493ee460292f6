// Page 139 "Filter" of the filter settings: the stages between the source
// and the collector as a list, which the user reorders, extends (Find, Num,
// Date, Sort), edits (double tap) and shortens (Del). The definition's chain
// is relinked from the list whenever the page is applied, left or cancelled,
// so the chain always matches what the list shows.
#pragma once

#include <string>

#include "settings/dialogs/PropertyPage.h"

class PasswordManager;
class QTreeWidget;
class QTreeWidgetItem;
class VFStream;
struct VFDefinition;

class FilterPage : public PropertyPage {
 public:
  static constexpr int kTemplateId = 139;
  static constexpr int kListId = 1044;
  static constexpr int kUpId = 1045;
  static constexpr int kDnId = 1046;
  static constexpr int kDelId = 1051;
  static constexpr int kFindId = 1047;
  static constexpr int kNumId = 1048;
  static constexpr int kDateId = 1049;
  static constexpr int kSortId = 1050;

  // `passwordManager` goes to the pattern stages made here (borrowed).
  FilterPage(VFDefinition* definition, PasswordManager* passwordManager);
  ~FilterPage() override;

  // The stages the list holds, in list order (while the page is open).
  int RowCount() const;
  VFStream* RowStage(int row) const;

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
  void OnReset(QWidget* page) override;

 private:
  class StageRow;

  QTreeWidget* List() const;
  StageRow* SelectedRow() const;
  void AppendStage(VFStream* stage);
  // Makes a stage of class Stage with Init(settings...) and appends it; one
  // that fails to start is told and dropped.
  template <class Stage, class... Settings>
  void AppendNew(const Settings&... settings);
  void MoveSelected(int delta);
  void DeleteSelected();
  void EditRow(QTreeWidgetItem* item);
  void AddPattern();
  void AddCount();
  void AddAge();
  void AddSort();
  void UpdateButtons();
  // Source -> the rows' stages in order -> collector.
  void Relink();

  VFDefinition* definition_;
  PasswordManager* passwordManager_;
};
