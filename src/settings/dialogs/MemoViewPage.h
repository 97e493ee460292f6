// The "Memo view" page of the Options dialog (resources/page119.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kMemoViewPageId = 119;

// "Memo view": "KeepCaret", "Tabstop", "SwitchWindowTitle", "DisableSaveDlg".
class MemoViewPage : public PropertyPage {
 public:
  explicit MemoViewPage(Property* property) : PropertyPage(kMemoViewPageId, 125, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};
