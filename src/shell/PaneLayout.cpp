#include "shell/PaneLayout.h"

#include <algorithm>

#include "ui/CommandIds.h"

bool IsStackedLayout(QSize client, bool portraitOnly) {
  return portraitOnly || client.height() > client.width();
}

PaneGeometry ComputePaneLayout(QSize client, QRect area, int split, int layout, bool portraitOnly) {
  PaneGeometry g;
  const int x = area.x(), y = area.y(), w = area.width(), h = area.height();
  switch (layout) {
    case kLayoutTwoPanes: {
      const int gap = PaneGap(portraitOnly);
      g.stacked = IsStackedLayout(client, portraitOnly);
      // A split larger than the area would give the editor a negative size;
      // it gets none instead.
      if (g.stacked) {
        g.tree = QRect(x, y, w, split);
        g.editor = QRect(x, y + split + gap, w, std::max(0, h - split - gap));
      } else {
        g.tree = QRect(x, y, split, h);
        g.editor = QRect(x + split + gap, y, std::max(0, w - split - gap), h);
      }
      g.treeVisible = g.editorVisible = true;
      break;
    }
    case kLayoutTreeOnly:
      g.tree = g.editor = area;
      g.treeVisible = true;
      break;
    case kLayoutEditorOnly:
      g.tree = g.editor = area;
      g.editorVisible = true;
      break;
    default:
      break;
  }
  return g;
}

int DividerSplit(int position, int extent) {
  return std::max(kMinSplitMargin, std::min(position, extent - kMinSplitMargin));
}

int PaneMinimum(int extent, int gap) {
  return std::clamp((extent - gap) / 4, kMinSplitMargin, kMinPaneExtent);
}

int FitSplit(int split, int extent, int gap) {
  const int least = PaneMinimum(extent, gap);
  // The editor's minimum first; where the area has no room for both, the
  // tree keeps its own.
  return std::max(least, std::min(split, extent - gap - least));
}

QSize FirstWindowSize(QSize available, bool portraitOnly) {
  QSize size(480, 640);
  if (!portraitOnly && available.width() > available.height()) {
    size = QSize(std::clamp(available.width() * 3 / 5, 640, 1024),
                 std::clamp(available.height() * 3 / 4, 480, 720));
  }
  if (available.isValid())
    size = size.boundedTo(QSize(available.width(), available.height() - available.height() / 10));
  size = size.expandedTo(kMinimumWindowSize);
  // A landscape screen keeps a window at least as wide as tall, so that the
  // panes stay side by side even where the screen cut the width.
  if (!portraitOnly && available.width() > available.height() && size.height() > size.width())
    size.setHeight(std::max(kMinimumWindowSize.height(), size.width()));
  return size;
}

QRect DividerRect(const PaneGeometry& g, int gap) {
  if (!g.treeVisible || !g.editorVisible) return QRect();
  if (g.stacked) return QRect(g.tree.x(), g.tree.bottom() + 1, g.tree.width(), gap);
  return QRect(g.tree.right() + 1, g.tree.y(), gap, g.tree.height());
}
