// The "AppButton" page of the Options dialog (resources/page120.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kAppButtonPageId = 120;

// "AppButton": "AppButton1" to "AppButton5", "DisableExtraActionButton".
class AppButtonPage : public PropertyPage {
 public:
  explicit AppButtonPage(Property* property) : PropertyPage(kAppButtonPageId, 131, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};
