/*
 * Builds a QFont from a stored setting, keeping Qt's defaults for an empty face or zero height.
 */
#include "ui/FontFromSettings.h"

#include <cstdlib>

QFont FontFromDescription(const FontDescription& description) {
  QFont font;
  if (!description.face.empty()) font.setFamily(QString::fromStdU16String(description.face));
  // Heights of -12 and 12 both give 12 pixels.
  if (description.height != 0) font.setPixelSize(std::abs(description.height));
  font.setStyleStrategy(description.antialias ? QFont::PreferAntialias : QFont::PreferDefault);
  return font;
}
