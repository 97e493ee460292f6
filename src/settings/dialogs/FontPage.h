// The "Font" page of the Options dialog (resources/page112.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kFontPageId = 112;

// "Font": the face name, size and quality of the tree's and the editor's font.
class FontPage : public PropertyPage {
 public:
  explicit FontPage(Property* property) : PropertyPage(kFontPageId, 123, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};
