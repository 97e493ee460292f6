// The twelve menu-bar images (resources/icons/menubarNN.svg).
#pragma once

#include <QIcon>

inline constexpr int kMenuBarImageCount = 12;

// Image `index` (0..11) of the strip. The SVG files are drawn by Qt's SVG
// plugin when it is installed; without it, by a small painter that knows the
// few SVG elements these files use (path with M/L/H/V/Z, rect, circle).
QIcon MenuBarImage(int index);
// The painter alone, at `size` pixels; a null pixmap when the file is missing.
QPixmap RenderMenuBarImage(int index, int size);
