// Where the two panes go: a pure function of the client size, the area the
// menu bar and input panel leave, the split, the layout and the build variant,
// so that the rules can be tested without a window.
#pragma once

#include <QRect>

#ifdef PORTRAIT_ONLY_LAYOUT
inline constexpr bool kPortraitOnlyLayout = true;
#else
inline constexpr bool kPortraitOnlyLayout = false;
#endif

// Divider bounds: the split stays this far from either edge of the client.
inline constexpr int kMinSplitMargin = 20;

// The smallest main window: the handheld's width, and room for both panes
// above the menu bar.
inline constexpr QSize kMinimumWindowSize(240, 240);

struct PaneGeometry {
  QRect tree;
  QRect editor;
  bool treeVisible = false;
  bool editorVisible = false;
  bool stacked = false;  // two-pane layout only: tree above the editor
};

// The gap between the panes in two-pane layout.
constexpr int PaneGap(bool portraitOnly = kPortraitOnlyLayout) { return portraitOnly ? 5 : 10; }

// Two-pane direction: stacked when the client (before the menu bar is taken
// off) is taller than wide, side by side otherwise (also when square); the
// portrait-only build always stacks.
[[nodiscard]] bool IsStackedLayout(QSize client, bool portraitOnly = kPortraitOnlyLayout);

// `client` is the window's client size, `area` what is left for the panes,
// `layout` kLayoutTwoPanes, kLayoutTreeOnly or kLayoutEditorOnly.
PaneGeometry ComputePaneLayout(QSize client, QRect area, int split, int layout,
                               bool portraitOnly = kPortraitOnlyLayout);

// The split after the divider was dropped at `position` (the pointer's y when
// stacked, x when side by side, from the free area's near edge) in a free
// area `extent` high or wide: at least 20, at most extent - 20 (the lower
// bound wins in an area under 40 pixels). The free area, not the client,
// bounds it: a split measured against the client could put the tree over
// the menu bar and the divider under it, where it can no longer be grabbed.
int DividerSplit(int position, int extent);

// The least either pane keeps of a free area `extent` high or wide in
// two-pane layout: a quarter of what the gap leaves, no more than
// kMinPaneExtent and no less than a drag's margin (the margin wins in an
// area too small for two such panes).
inline constexpr int kMinPaneExtent = 120;
int PaneMinimum(int extent, int gap = PaneGap());

// The split a layout uses for the split kept (from a drag, in this window or
// a larger one, or from "WinSize2") in a free area `extent` high or wide:
// the split itself where it leaves both panes their minimum, else bounded by
// it, so that neither pane becomes a sliver and the divider stays inside
// the area. The kept split itself is not changed, for a larger window again.
int FitSplit(int split, int extent, int gap = PaneGap());

// The size of the first window (no placement kept) on a screen whose
// available area is `available`: on a landscape screen a landscape window
// (the panes side by side) of about 60% x 75% of it, from 640 x 480 up to
// 1024 x 720; on a portrait screen, and always in the portrait-only build,
// the handheld-like 480 x 640. Never larger than the screen, less a tenth of
// its height for the title bar and borders the window manager adds (a
// window as high as the screen would put its own bottom bar below it), nor
// smaller than
// kMinimumWindowSize.
QSize FirstWindowSize(QSize available, bool portraitOnly = kPortraitOnlyLayout);

// Where the divider handle goes: the gap between the panes of a two-pane
// layout, an empty rectangle for the other layouts.
QRect DividerRect(const PaneGeometry& geometry, int gap);
