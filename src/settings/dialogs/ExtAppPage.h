// The "External Apps" page of the Options dialog (resources/page135.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kExtAppPageId = 135;

// "External Apps": "UseSoftwareAssoc", "ExtApp1", "ExtApp2".
class ExtAppPage : public PropertyPage {
 public:
  explicit ExtAppPage(Property* property) : PropertyPage(kExtAppPageId, 272, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};
