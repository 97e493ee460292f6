// The main frame's live filter: Ctrl+K opens the field above the tree and
// puts the keyboard in it, the layout gives it the top of the tree's area.
#include <algorithm>

#include "shell/MainFrame.h"
#include "views/LiveFilter.h"
#include "views/MemoSelectView.h"

void MainFrame::CreateLiveFilter() {
  liveFilter_ = new LiveFilter(selectView_, &passwordManager_, client_);
  liveFilter_->SetOpenChanged([this] { LayoutPanes(); });
}

void MainFrame::LiveFilterCommand() {
  if (!liveFilter_) return;
  if (activePane_ == kPaneEditor) {
    // The editor alone on the screen goes back to the list as with Escape
    // (asking about unsaved changes); beside the tree the tree just takes
    // the keyboard.
    if (layout_ == kLayoutEditorOnly && !TwoPanesOn()) {
      if (!CloseNote(true)) return;
      if (activePane_ != kPaneTree) return;
    } else {
      SwitchPane(kPaneTree);
    }
  }
  liveFilter_->Open();
}

void MainFrame::PlaceLiveFilter() {
  if (!liveFilter_) return;
  if (!liveFilter_->IsOpen() || !geometry_.treeVisible) {
    liveFilter_->hide();
    return;
  }
  const QRect tree = geometry_.tree;
  const int height = std::min(liveFilter_->sizeHint().height(), tree.height() / 2);
  liveFilter_->setGeometry(tree.x(), tree.y(), tree.width(), height);
  selectView_->setGeometry(tree.adjusted(0, height, 0, 0));
  liveFilter_->show();
  liveFilter_->raise();
}
