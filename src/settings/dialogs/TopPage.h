// The "Toppage" page of the Options dialog (resources/page127.ui).
#pragma once

#include <string>
#include <string_view>

#include "settings/dialogs/PropertyPage.h"

constexpr int kTopPageId = 127;

// "Toppage": "DefaultNote", with the tree's selection for "Use selected".
class TopPage : public PropertyPage {
 public:
  TopPage(Property* property, std::u16string_view currentLocation)
      : PropertyPage(kTopPageId, 127, property), currentLocation_(currentLocation) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;

 private:
  std::u16string currentLocation_;
};
