#include "foundation/MessageBox.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

constexpr unsigned kButtonMask = 0xF;
constexpr unsigned kDefaultButtonMask = 0xF00;

// The button a box answers with when nobody is there to press one: its
// default button, the first unless MB_DEFBUTTON2 / MB_DEFBUTTON3 say otherwise.
int DefaultAnswer(unsigned type) {
  unsigned defaultButton = type & kDefaultButtonMask;
  switch (type & kButtonMask) {
    case MB_OKCANCEL:
      return defaultButton == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_YESNO:
      return defaultButton == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNOCANCEL:
      if (defaultButton == MB_DEFBUTTON2) return IDNO;
      if (defaultButton == MB_DEFBUTTON3) return IDCANCEL;
      return IDYES;
    case MB_CHOICES:
      if (defaultButton == MB_DEFBUTTON2) return IDCHOICE1 + 1;
      if (defaultButton == MB_DEFBUTTON3) return IDCHOICE1 + 2;
      return IDCHOICE1;
    default:
      return IDOK;
  }
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  return std::exchange(Handler(), std::move(handler));
}

int ShowMessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) {
  MessageBoxHandler handler;
  {
    // The handler is called outside the lock: it may show a modal box for a
    // long time, or install another handler itself.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = Handler();
  }
  if (!handler) return DefaultAnswer(type);
  return handler(text, caption, type);
}
