// Dialog 121 "Search": the search string with its history ("SearchHistory"),
// case sensitivity and, in list mode only (the tree is the active pane),
// whether encrypted notes are searched, whether only file names are matched,
// and the direction.
#pragma once

#include <string>

#include "ui/ModalDialog.h"

class QWidget;

// What the user chose in dialog 121.
struct FindOptions {
  std::u16string text;
  bool caseSensitive = false;
  bool includeEncrypted = false;
  bool findToFileName = false;
  bool up = false;  // "Up": the tree is walked backward
};

class FindDialog : public ModalDialog {
 public:
  static constexpr int kLabelId = 1073;
  static constexpr int kComboId = 1027;
  static constexpr int kCaseSensitiveId = 1026;
  static constexpr int kIncludeEncryptedId = 1028;
  static constexpr int kFileNameId = 1030;
  static constexpr int kDirectionGroupId = 1074;
  static constexpr int kUpId = 1034;
  static constexpr int kDownId = 1035;

  explicit FindDialog(bool listMode);

  // Shows the dialog over `owner`; IDOK with the options filled in, or
  // IDCANCEL. On OK the history is written at once.
  int Run(QWidget* owner) override;
  const FindOptions& Options() const { return options_; }
  // The dialog opens with the options confirmed last in this run of the
  // program (all off at first); tests start from that state again.
  static void ResetSessionOptionsForTesting();

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;

 private:
  bool listMode_;
  FindOptions options_;
};
