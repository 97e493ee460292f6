// The program's drawn images: the twelve menu-bar images
// (resources/icons/menubarNN.svg), the tree's and the chooser's images and
// the program icon.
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
// Any of the program's SVG images (a resource path such as
// ":/icons/tree/00.svg") as an icon drawn like the menu-bar images: at the
// pixel size each screen asks for, lines of #202020 in the palette's text
// colour.
QIcon DrawnImage(const QString& path);
QPixmap RenderDrawnImage(const QString& path, int size, const QColor& ink = QColor());
// The program's icon (resources/icons/nerlo.svg) at the usual window icon
// sizes, drawn by the same painter.
QIcon ProgramIcon();
