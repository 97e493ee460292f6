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

int FitSplit(int split, int extent) { return std::min(split, DividerSplit(split, extent)); }
