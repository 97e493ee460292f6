// Dialog 140 "Find filter": the pattern of a pattern stage (with the search
// history) and its four flags. Used to add a stage on the filter page and by
// the stage's EditSettings to change one.
#pragma once

#include "ui/ModalDialog.h"
#include "vfolder/VFStageDialogs.h"

class FindFilterDialog : public ModalDialog {
 public:
  static constexpr int kLabelId = 1053;
  static constexpr int kComboId = 1048;
  static constexpr int kCaseSensitiveId = 1049;
  static constexpr int kIncludeEncryptedId = 1050;
  static constexpr int kFileNameId = 1051;
  static constexpr int kInvertId = 1052;

  // `initial.pattern` empty: a new stage, every box unchecked. Otherwise the
  // pattern goes on top of the history and the boxes show the flags.
  explicit FindFilterDialog(VFPatternSettings initial);
  // `editing`: the settings of an existing stage, whatever its pattern (an
  // empty pattern is a pattern too).
  FindFilterDialog(VFPatternSettings initial, bool editing);

  // Run: IDOK with Settings() filled in (the pattern also entered into the
  // search history), IDCANCEL, or another value when the dialog could not
  // be shown.
  const VFPatternSettings& Settings() const { return settings_; }

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;

 private:
  VFPatternSettings settings_;
  bool editing_;
};
