// The main frame's pane layout: which layout the active pane asks for, where
// the menu bars and panes go, and the divider drag between the panes.
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>
#include <algorithm>

#include "settings/Property.h"
#include "shell/MainFrame.h"
#include "ui/MenuBar.h"
#include "views/MemoDetailsView.h"
#include "views/MemoSelectView.h"

void MainFrame::PlaceMenuBars() {
  if (!menuBar_ || !menuBar_->TreeBar()) return;
  menuBar_->FitToWidth(client_->width());
  const int height = menuBar_->BarHeight();
  const QRect bar(0, client_->height() - height, client_->width(), height);
  menuBar_->TreeBar()->setGeometry(bar);
  menuBar_->EditorBar()->setGeometry(bar);
  menuBar_->TreeBar()->raise();
  menuBar_->EditorBar()->raise();
}

void MainFrame::LayoutPanes() {
  if (!menuBar_ || !selectView_ || !detailsView_) return;
  const bool twoPanes = TwoPanesOn();
  // The divider belongs to the two-pane layout: while it is dragged and at
  // its drop both panes stay, also when a click into the text beside the
  // tree made the editor the active pane (which the next other layout shows
  // alone).
  if (activePane_ == kPaneEditor && !(dragging_ && layout_ == kLayoutTwoPanes))
    layout_ = kLayoutEditorOnly;
  else
    layout_ = twoPanes ? kLayoutTwoPanes : kLayoutTreeOnly;

  const QSize client = client_->size();
  QRect area(QPoint(0, 0), client);
  menuBar_->ShrinkToFreeArea(&area);
  // A split kept from a larger window (or read from "WinSize2"), or dragged
  // close to an edge, would leave one pane a sliver or cover the editor and
  // the divider with the tree: it is laid out so that both panes keep their
  // minimum and the divider can be seen and dragged. split_ itself is kept
  // for a larger window again.
  int split = split_;
  if (layout_ == kLayoutTwoPanes) {
    const bool stacked = IsStackedLayout(client);
    split = FitSplit(split, stacked ? area.height() : area.width());
  }
  geometry_ = ComputePaneLayout(client, area, split, layout_);

  selectView_->setGeometry(geometry_.tree);
  const QRect handle = DividerRect(geometry_, PaneGap());
  if (handle.isEmpty()) {
    divider_->hide();
  } else {
    divider_->setGeometry(handle);
    divider_->setCursor(geometry_.stacked ? Qt::SplitVCursor : Qt::SplitHCursor);
    divider_->show();
    divider_->update();
  }
  const QRect& e = geometry_.editor;
  detailsView_->MoveWindow(e.x(), e.y(), e.width(), e.height());
  // Show before hiding, so that the focus never falls out of both panes.
  if (geometry_.treeVisible) selectView_->Show(true);
  if (geometry_.editorVisible) detailsView_->Show(true);
  if (!geometry_.treeVisible) selectView_->Show(false);
  if (!geometry_.editorVisible) detailsView_->Show(false);
  // The field above the tree goes after the panes: hidden while it has the
  // keyboard, it hands the keyboard on, and the tree must not take it then.
  PlaceLiveFilter();
  PlaceMenuBars();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The client widget has its new size once the layout of the main window
  // ran; its own resize event (see eventFilter) lays the panes out.
}

void MainFrame::DividerPress(QPoint) {
  if (layout_ != kLayoutTwoPanes) return;
  dragging_ = true;
  client_->grabMouse();
}

void MainFrame::DividerRelease(QPoint pos) {
  if (!dragging_) return;
  client_->releaseMouse();
  // Laid out while the drag still holds the layout.
  DividerMove(pos);
  dragging_ = false;
}

void MainFrame::DividerMove(QPoint pos) {
  if (layout_ != kLayoutTwoPanes) return;
  const QSize client = client_->size();
  const bool stacked = IsStackedLayout(client);
  QRect area(QPoint(0, 0), client);
  menuBar_->ShrinkToFreeArea(&area);
  split_ = static_cast<std::uint16_t>(
      stacked ? DividerSplit(pos.y() - area.y(), area.height())
              : DividerSplit(pos.x() - area.x(), area.width()));
  LayoutPanes();
}

namespace {

// A grip of three dots in the middle of the handle, in the text colour
// faded, so that it shows on light and dark palettes alike.
void PaintGrip(QWidget* handle) {
  QPainter painter(handle);
  QColor color = handle->palette().color(QPalette::WindowText);
  color.setAlpha(120);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QPointF centre = QRectF(handle->rect()).center();
  const bool across = handle->width() >= handle->height();  // stacked panes
  const double dot = std::min(3.0, std::min(handle->width(), handle->height()) / 2.0);
  for (int i = -1; i <= 1; ++i) {
    const QPointF at = across ? centre + QPointF(i * 3 * dot, 0) : centre + QPointF(0, i * 3 * dot);
    painter.drawEllipse(at, dot / 2, dot / 2);
  }
}

}  // namespace

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == divider_) {
    switch (event->type()) {
      case QEvent::Paint:
        PaintGrip(divider_);
        return true;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          DividerPress(divider_->mapToParent(mouse->position().toPoint()));
          return true;
        }
        break;
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        // Only before the client has taken the pointer over.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = divider_->mapToParent(mouse->position().toPoint());
        if (!dragging_) break;
        if (event->type() == QEvent::MouseMove)
          DividerMove(pos);
        else
          DividerRelease(pos);
        return true;
      }
      default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
  }
  if (watched != client_) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
      if (created_)
        LayoutPanes();
      else
        PlaceMenuBars();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && layout_ == kLayoutTwoPanes) {
        DividerPress(mouse->position().toPoint());
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (dragging_) {
        DividerRelease(mouse->position().toPoint());
        return true;
      }
      break;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        DividerMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
