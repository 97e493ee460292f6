// The twelve menu-bar images (resources/icons/menubarNN.svg).
#pragma once

#include <QColor>
#include <QIcon>

inline constexpr int kMenuBarImageCount = 12;

// Image `index` (0..11) of the strip, drawn by a small painter that knows the
// few SVG elements these files use (path with M/L/H/V/Z, rect, circle): at
// the pixel size each screen asks for (sharp at any device pixel ratio), its
// near-black lines in the palette's button text colour.
QIcon MenuBarImage(int index);
// The painter alone, at `size` pixels, the near-black lines in `ink` (as in
// the file when `ink` is invalid); a null pixmap when the file is missing.
QPixmap RenderMenuBarImage(int index, int size, const QColor& ink = QColor());
// The program's icon (resources/icons/nerlo.svg) at the usual window icon
// sizes, drawn by the same painter.
QIcon ProgramIcon();
