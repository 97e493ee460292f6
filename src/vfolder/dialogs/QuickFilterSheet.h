// The "Quick filter" property sheet (message 82): one page (dialog 123) that
// asks for a pattern to search the tree's current folder with.
#pragma once

#include <optional>
#include <string>

#include "settings/dialogs/PropertyPage.h"

struct QuickFilterRequest {
  // Relative to the root folder, from the tree's selection.
  std::u16string folder;
  // Unset until the page is applied.
  std::optional<std::u16string> pattern;
  bool caseSensitive = false;
  bool includeEncrypted = false;
  bool fileNameOnly = false;
};

class QuickFilterPage : public PropertyPage {
 public:
  static constexpr int kTemplateId = 123;
  static constexpr int kTargetLabelId = 1060;
  static constexpr int kFolderId = 1042;
  static constexpr int kSearchLabelId = 1061;
  static constexpr int kPatternId = 1038;
  static constexpr int kCaseSensitiveId = 1039;
  static constexpr int kIncludeEncryptedId = 1040;
  static constexpr int kFileNameId = 1041;

  explicit QuickFilterPage(QuickFilterRequest* request);

 protected:
  void OnInit(QWidget* page) override;
  // The pattern (any text) goes into the request and the search history.
  bool OnApply(QWidget* page) override;

 private:
  QuickFilterRequest* request_;
};

// 1 when the user confirmed (the request then holds the pattern), else 2.
int RunQuickFilterSheet(QuickFilterRequest& request, QWidget* parent);
