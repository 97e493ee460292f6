// Dialog 143 "Sort filter": the order of a sort stage, one of the eight
// SortKind texts.
#pragma once

#include "ui/ModalDialog.h"

class SortFilterDialog : public ModalDialog {
 public:
  static constexpr int kLabelId = 1059;
  static constexpr int kListId = 1058;

  // Kinds 2 to 8 select their entry; 1 and any other value the first one.
  explicit SortFilterDialog(int kind);

  // Run: IDOK with Kind() set (entry n gives kind n + 1, no entry 0), or
  // IDCANCEL.
  int Kind() const { return kind_; }

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;

 private:
  int kind_;
};
