// The "SIP" page of the Options dialog (resources/page128.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kSipPageId = 128;

// "SIP": "SipSizeDelta" (16 when kept, else 0).
class SipPage : public PropertyPage {
 public:
  explicit SipPage(Property* property) : PropertyPage(kSipPageId, 132, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};
