// Page 138 "Source" of the filter settings: the folder the source stage
// walks, relative to the root folder.
#pragma once

#include "settings/dialogs/PropertyPage.h"

class VFFolderSource;

class SourcePage : public PropertyPage {
 public:
  static constexpr int kTemplateId = 138;
  static constexpr int kFolderId = 1043;

  explicit SourcePage(VFFolderSource* source);

 protected:
  void OnInit(QWidget* page) override;
  // The edit shows the folder as a host path under the root; what is typed
  // there (such a path, or a folder relative to the root) becomes the folder
  // in its stored form. A folder outside the root is refused.
  bool OnApply(QWidget* page) override;

 private:
  VFFolderSource* source_;
};
