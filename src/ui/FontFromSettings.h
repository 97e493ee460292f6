// The Qt font for a font setting of the two views.
#pragma once

#include <QFont>

#include "settings/Property.h"

// The stored size is the font's height in pixels, as the platform's font
// height was; quality 5 (ClearType) turns antialiasing on.
QFont FontFromDescription(const FontDescription& description);
