#include "ui/SipState.h"

SipState& SipState::Instance() {
  static SipState state;
  return state;
}

bool SipState::GetSipInfo(SipInfo* info) const {
  if (!available_) return false;
  info->on = on_;
  // The panel sits at the bottom of a notional screen; only its height
  // matters to the layout.
  info->panel = QRect(0, 0, 0, on_ ? height_ : 0);
  info->visibleDesktop = QRect();
  return true;
}

bool SipState::SetSipVisible(bool on) {
  if (!available_) return false;
  if (on_ == on) return true;
  // Without a panel there is nothing to raise: the state stays off.
  if (height_ > 0) on_ = on;
  return true;
}

void SipState::SetForTesting(bool available, bool on, int height) {
  available_ = available;
  on_ = on;
  height_ = height;
}
