/*
 * Holds the shown note's location as its own copy and empties the editor through the virtual
 * SetMemo.
 */
#include "views/MemoDetailsView.h"

MemoDetailsView::~MemoDetailsView() = default;

void MemoDetailsView::SetLocation(const char16_t* uri) {
  if (uri) {
    // An empty string still counts as a location; only null means none.
    location_ = std::u16string(uri);
  } else {
    location_.reset();
  }
}

void MemoDetailsView::Clear() {
  SetMemo(u"", 0, false);
  SetLocation(static_cast<const char16_t*>(nullptr));
}
