// The soft input panel of a handheld. A desktop has none: the panel reads as
// "off" with height 0 and raising or lowering it succeeds without effect.
// Tests give it a height to check the layout rules.
#pragma once

#include <QRect>

struct SipInfo {
  bool on = false;
  QRect panel;           // the panel's rectangle (height 0 on a desktop)
  QRect visibleDesktop;  // what it leaves visible
};

class SipState {
 public:
  static SipState& Instance();

  // False when the panel's state cannot be read.
  bool GetSipInfo(SipInfo* info) const;
  // Raises or lowers the panel; succeeds at once when it is already in that
  // state. Without a panel (height 0) it succeeds and stays off.
  bool SetSipVisible(bool on);

  // For tests: whether the state can be read, whether the panel is up, and
  // its height in pixels (0: no panel).
  void SetForTesting(bool available, bool on, int height);
  void ResetForTesting() { SetForTesting(true, false, 0); }

 private:
  bool available_ = true;
  bool on_ = false;
  int height_ = 0;
};

inline bool GetSipInfo(SipInfo* info) { return SipState::Instance().GetSipInfo(info); }
inline bool SetSipVisible(bool on) { return SipState::Instance().SetSipVisible(on); }
