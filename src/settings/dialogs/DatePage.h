// The "Date" page of the Options dialog (resources/page116.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kDatePageId = 116;

// "Date": "DateFormat1", "DateFormat2".
class DatePage : public PropertyPage {
 public:
  explicit DatePage(Property* property) : PropertyPage(kDatePageId, 124, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};
