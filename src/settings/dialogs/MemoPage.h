// The "Memo" page of the Options dialog (resources/page106.ui).
#pragma once

#include "settings/dialogs/PropertyPage.h"

constexpr int kMemoPageId = 106;

// "Memo": "TopDir", "KeepTitle", "OpenReadOnly", the "TopDirHistory".
class MemoPage : public PropertyPage {
 public:
  explicit MemoPage(Property* property) : PropertyPage(kMemoPageId, 121, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};

// Makes the folder and every missing parent; the path must begin with "\".
// False (last error set; ERROR_FILE_EXISTS when a file stands in the way,
// ERROR_PATH_NOT_FOUND for a path without the leading "\") on failure.
[[nodiscard]] bool CreateFolderWithParents(std::u16string_view path);
