// Dialog 142 "Timestamp filter": the days and the direction of an age stage.
// OK accepts only a day count above 0.
#pragma once

#include <cstdint>

#include "ui/ModalDialog.h"

class TimestampFilterDialog : public ModalDialog {
 public:
  static constexpr int kDaysId = 1055;
  static constexpr int kDaysLabelId = 1058;
  static constexpr int kNewerId = 1057;
  static constexpr int kOlderId = 1056;

  // days 0: a new stage, the edit empty and "Newer" checked.
  TimestampFilterDialog(std::uint32_t days, bool newer);

  // Run: IDOK with Days() and IsNewer() set, or IDCANCEL.
  std::uint32_t Days() const { return days_; }
  bool IsNewer() const { return newer_; }

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;

 private:
  std::uint32_t days_;
  bool newer_;
};
