// Dialog 141 "Number filter": the count of a count-limit stage. OK accepts
// only a number above 0.
#pragma once

#include <cstdint>

#include "ui/ModalDialog.h"

class NumberFilterDialog : public ModalDialog {
 public:
  static constexpr int kLabelId = 1055;
  static constexpr int kNumberId = 1054;

  // 0: the edit starts empty.
  explicit NumberFilterDialog(std::uint32_t number);

  // Run: IDOK with Number() set, or IDCANCEL.
  std::uint32_t Number() const { return number_; }

 protected:
  void OnInit(QDialog* dialog) override;
  bool OnOK() override;

 private:
  std::uint32_t number_;
};

// The dialogs' reading of a count: at most 31 characters converted as _wtol
// does (leading blanks, a sign, digits; anything else ends the number). True
// with the value when it is above 0.
bool ReadPositiveNumber(std::u16string_view text, std::uint32_t& value);
