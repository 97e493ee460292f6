// The "Security" page of the Options dialog (resources/page111.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kSecurityPageId = 111;

// "Security": "PassTimeOut" (1 to 60), "UseSafeFileName".
class SecurityPage : public PropertyPage {
 public:
  explicit SecurityPage(Property* property) : PropertyPage(kSecurityPageId, 126, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};
