/*
 * Reads a small subset of SVG and paints it with QPainter. RenderImageFile walks the XML once,
 * works out each element's style from that of its parent and draws each shape as it meets it. The
 * free Render functions and ProgramIcon call it straight away at fixed sizes. MenuBarImage and
 * DrawnImage instead wrap the path in an icon engine, which reads the file again for each pixmap
 * Qt requests. Nothing is cached here, so a palette change shows at the next request.
 */
#include "ui/MenuBarImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPaintDevice>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <utility>

namespace {

// The number is padded to two digits: 3 gives ":/icons/menubar03.svg".
QString ImagePath(int index) {
  return QStringLiteral(":/icons/menubar%1.svg").arg(index, 2, 10, QLatin1Char('0'));
}

// The drawing attributes in force for one element. An invalid stroke means no outline, just as an
// invalid fill means no filling. Shapes start unfilled here, whereas SVG itself fills with black
// by default.
struct Style {
  QColor stroke = Qt::black;
  QColor fill;  // invalid: none
  double width = 1.0;
  QList<qreal> dashes;  // in user units; empty: a solid line
};

// The near-black lines of the images are drawn in `ink` (the palette's text
// colour), so that they show on light and dark palettes; the accents keep
// their colours.
constexpr QRgb kImageInk = 0x202020;

// An empty or unreadable value gives `fallback`, the inherited colour. "none" gives an invalid
// colour, which Draw takes as no pen or no brush.
QColor ParseColor(QStringView value, QColor fallback, const QColor& ink) {
  if (value.isEmpty()) return fallback;
  if (value == u"none") return QColor();
  QColor c = QColor::fromString(value);
  // The mask drops the alpha byte, since rgb() returns 0xff202020 for #202020. With an invalid
  // `ink` the file's own colour stays.
  if (c.isValid() && (c.rgb() & 0xffffff) == kImageInk && ink.isValid()) return ink;
  return c.isValid() ? c : fallback;
}

Style ReadStyle(const QXmlStreamAttributes& attrs, const Style& parent, const QColor& ink) {
  // Starting from a copy of the parent lets every attribute the element leaves out be inherited.
  Style s = parent;
  if (attrs.hasAttribute(QStringLiteral("stroke")))
    s.stroke = ParseColor(attrs.value(QStringLiteral("stroke")), parent.stroke, ink);
  if (attrs.hasAttribute(QStringLiteral("fill")))
    s.fill = ParseColor(attrs.value(QStringLiteral("fill")), parent.fill, ink);
  // The width must be a bare number: text with a unit, such as "2px", converts to 0.
  if (attrs.hasAttribute(QStringLiteral("stroke-width")))
    s.width = attrs.value(QStringLiteral("stroke-width")).toDouble();
  if (attrs.hasAttribute(QStringLiteral("stroke-dasharray"))) {
    s.dashes.clear();
    const QStringList parts = attrs.value(QStringLiteral("stroke-dasharray"))
                                  .toString()
                                  .split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                         Qt::SkipEmptyParts);
    for (const QString& part : parts) s.dashes.append(part.toDouble());
    // QPen wants an even number of entries: "4 2 1" becomes 4 2 1 4 2 1.
    if (s.dashes.size() % 2) s.dashes += s.dashes;  // an odd list repeats, as in SVG
  }
  return s;
}

// Path data of the commands M, L, H, V and Z, absolute and relative.
QPainterPath ParsePath(QStringView d) {
  QPainterPath path;
  // `current` is the pen position that relative commands add to; `start` is the beginning of the
  // subpath, where Z returns.
  QPointF current, start;
  QChar command;
  qsizetype i = 0;
  auto skip = [&] {
    while (i < d.size() && (d[i].isSpace() || d[i] == u',')) ++i;
  };
  // Reads one signed decimal after any blanks or commas, and gives false if none is there. A sign
  // ends the number before it, so "5-3" reads as 5 and then -3. Exponents are not understood.
  auto number = [&](double* out) {
    skip();
    qsizetype begin = i;
    if (i < d.size() && (d[i] == u'-' || d[i] == u'+')) ++i;
    while (i < d.size() && (d[i].isDigit() || d[i] == u'.')) ++i;
    if (i == begin) return false;
    *out = d.mid(begin, i - begin).toDouble();
    return true;
  };
  while (true) {
    skip();
    if (i >= d.size()) break;
    // Without a letter the last command stays in force, so "H4 8" draws to x 4 and then to x 8.
    if (d[i].isLetter()) command = d[i++];
    const bool rel = command.isLower();
    double x = 0, y = 0;
    switch (command.toUpper().unicode()) {
      case 'M':
        // A missing number ends the parse, here and in the cases below, and the part built so far
        // is still drawn.
        if (!number(&x) || !number(&y)) return path;
        current = rel ? current + QPointF(x, y) : QPointF(x, y);
        path.moveTo(current);
        start = current;
        // "M1 2 3 4" moves to (1,2) and draws to (3,4); "m1 2 3 4" draws to (4,6) instead.
        command = rel ? QChar(u'l') : QChar(u'L');  // further pairs are lines
        break;
      case 'L':
        if (!number(&x) || !number(&y)) return path;
        current = rel ? current + QPointF(x, y) : QPointF(x, y);
        path.lineTo(current);
        break;
      case 'H':
        if (!number(&x)) return path;
        current.setX(rel ? current.x() + x : x);
        path.lineTo(current);
        break;
      case 'V':
        if (!number(&y)) return path;
        current.setY(rel ? current.y() + y : y);
        path.lineTo(current);
        break;
      case 'Z':
        path.closeSubpath();
        // A relative command after Z counts from the start of the closed subpath.
        current = start;
        break;
      default:
        return path;  // a command these files do not use
    }
  }
  return path;
}

void Draw(QPainter& p, const QPainterPath& shape, const Style& s) {
  p.setBrush(s.fill.isValid() ? QBrush(s.fill) : Qt::NoBrush);
  QPen pen(s.stroke.isValid() ? s.stroke : Qt::transparent, s.width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  // The width check also keeps the division below from dividing by zero.
  if (!s.dashes.isEmpty() && s.width > 0) {
    // A pen's dash pattern counts in line widths.
    QList<qreal> pattern;
    for (qreal length : s.dashes) pattern.append(length / s.width);
    // Round caps would lengthen each dash by half the line width at both ends and eat into the
    // gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(pattern);
  }
  p.setPen(s.stroke.isValid() ? pen : QPen(Qt::NoPen));
  p.drawPath(shape);
}

// A missing attribute reads as 0, so a rect without "rx" gets square corners.
double Attr(const QXmlStreamAttributes& a, const char* name) {
  return a.value(QLatin1String(name)).toDouble();
}

}  // namespace

namespace {

// Gives a null pixmap if the file cannot be opened. Broken XML ends the loop early, and what was
// drawn up to there is returned.
QPixmap RenderImageFile(const QString& path, int size, const QColor& ink) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QPixmap();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QXmlStreamReader xml(&file);
  Style base;
  // Shapes that name no stroke at all then follow the ink too.
  if (ink.isValid()) base.stroke = ink;
  QList<Style> styles{base};
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // The base style is never removed, so styles.last() always has an entry to return.
      if (styles.size() > 1) styles.removeLast();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const Style style = ReadStyle(a, styles.last(), ink);
    // Pushed for every element, even those not drawn, because each end tag pops one. This also
    // hands a group's style down to its children.
    styles.append(style);
    const QStringView name = xml.name();
    if (name == u"svg") {
      // Only the third number, the width, is used: "0 0 16 16" at size 48 scales by 3. The box is
      // taken as square with its origin at 0,0, and anything but four parts separated by single
      // spaces counts as 16 wide.
      const QStringList box = a.value(QStringLiteral("viewBox")).toString().split(QLatin1Char(' '));
      const double extent = box.size() == 4 ? box[2].toDouble() : 16.0;
      painter.scale(size / extent, size / extent);
    } else if (name == u"path") {
      Draw(painter, ParsePath(a.value(QStringLiteral("d"))), style);
    } else if (name == u"rect") {
      QPainterPath shape;
      const double rx = Attr(a, "rx");
      shape.addRoundedRect(QRectF(Attr(a, "x"), Attr(a, "y"), Attr(a, "width"), Attr(a, "height")),
                           rx, rx);
      Draw(painter, shape, style);
    } else if (name == u"circle") {
      QPainterPath shape;
      shape.addEllipse(QPointF(Attr(a, "cx"), Attr(a, "cy")), Attr(a, "r"), Attr(a, "r"));
      Draw(painter, shape, style);
    }
  }
  return pixmap;
}

}  // namespace

QPixmap RenderMenuBarImage(int index, int size, const QColor& ink) {
  return RenderImageFile(ImagePath(index), size, ink);
}

QPixmap RenderDrawnImage(const QString& path, int size, const QColor& ink) {
  return RenderImageFile(path, size, ink);
}

QIcon ProgramIcon() {
  QIcon icon;
  // The invalid colour keeps the lines as they are in the file, as these pixmaps are made once and
  // could not follow the palette.
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(RenderImageFile(QStringLiteral(":/icons/nerlo.svg"), size, QColor()));
  return icon;
}

namespace {

// Draws an image at the pixel size asked for (the device pixel ratio is
// already in it), in the text colour of the application's palette at that
// moment, so that the images stay sharp at any scale and follow a palette
// change. Disabled images are drawn in the disabled text colour, faded.
class DrawnIconEngine : public QIconEngine {
 public:
  explicit DrawnIconEngine(QString path) : path_(std::move(path)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // The image is square on the shorter side and at least one pixel: a request for 24x16 gives
    // 16x16.
    const int edge = std::max(1, std::min(size.width(), size.height()));
    const QPalette palette = QGuiApplication::palette();
    const bool disabled = mode == QIcon::Disabled;
    const QColor ink = palette.color(disabled ? QPalette::Disabled : QPalette::Active,
                                     QPalette::ButtonText);
    QPixmap image = RenderImageFile(path_, edge, ink);
    // The disabled ink changes only the near-black lines; the second pass below fades the accent
    // colours as well.
    if (!disabled || image.isNull()) return image;
    QPixmap faded(image.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.45);
    painter.drawPixmap(0, 0, image);
    return faded;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // `rect` is in logical units: 16 at a ratio of 2 is rendered with 32 pixels, and setting the
    // ratio on the image brings it back to 16 when drawn.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    image.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, image);
  }

  // Reports the same square that pixmap() produces.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int edge = std::min(size.width(), size.height());
    return QSize(edge, edge);
  }

  QIconEngine* clone() const override { return new DrawnIconEngine(path_); }
  QString key() const override { return QStringLiteral("NerloDrawnImage"); }

 private:
  QString path_;
};

}  // namespace

QIcon MenuBarImage(int index) {
  // An index out of range gives a null icon, which callers can test with isNull().
  if (index < 0 || index >= kMenuBarImageCount) return QIcon();
  // The QIcon takes ownership of the engine.
  return QIcon(new DrawnIconEngine(ImagePath(index)));
}

// The path is not checked here; a missing file shows only later, as a null pixmap when the icon is
// rendered.
QIcon DrawnImage(const QString& path) { return QIcon(new DrawnIconEngine(path)); }
