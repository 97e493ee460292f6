#include "ui/MenuBarImages.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>

namespace {

QString ImagePath(int index) {
  return QStringLiteral(":/icons/menubar%1.svg").arg(index, 2, 10, QLatin1Char('0'));
}

struct Style {
  QColor stroke = Qt::black;
  QColor fill;  // invalid: none
  double width = 1.0;
};

QColor ParseColor(QStringView value, QColor fallback) {
  if (value.isEmpty()) return fallback;
  if (value == u"none") return QColor();
  QColor c = QColor::fromString(value);
  return c.isValid() ? c : fallback;
}

Style ReadStyle(const QXmlStreamAttributes& attrs, const Style& parent) {
  Style s = parent;
  if (attrs.hasAttribute(QStringLiteral("stroke")))
    s.stroke = ParseColor(attrs.value(QStringLiteral("stroke")), parent.stroke);
  if (attrs.hasAttribute(QStringLiteral("fill")))
    s.fill = ParseColor(attrs.value(QStringLiteral("fill")), parent.fill);
  if (attrs.hasAttribute(QStringLiteral("stroke-width")))
    s.width = attrs.value(QStringLiteral("stroke-width")).toDouble();
  return s;
}

// Path data of the commands M, L, H, V and Z, absolute and relative.
QPainterPath ParsePath(QStringView d) {
  QPainterPath path;
  QPointF current, start;
  QChar command;
  qsizetype i = 0;
  auto skip = [&] {
    while (i < d.size() && (d[i].isSpace() || d[i] == u',')) ++i;
  };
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
    if (d[i].isLetter()) command = d[i++];
    const bool rel = command.isLower();
    double x = 0, y = 0;
    switch (command.toUpper().unicode()) {
      case 'M':
        if (!number(&x) || !number(&y)) return path;
        current = rel ? current + QPointF(x, y) : QPointF(x, y);
        path.moveTo(current);
        start = current;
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
  p.setPen(s.stroke.isValid() ? pen : QPen(Qt::NoPen));
  p.drawPath(shape);
}

double Attr(const QXmlStreamAttributes& a, const char* name) {
  return a.value(QLatin1String(name)).toDouble();
}

}  // namespace

QPixmap RenderMenuBarImage(int index, int size) {
  QFile file(ImagePath(index));
  if (!file.open(QIODevice::ReadOnly)) return QPixmap();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QXmlStreamReader xml(&file);
  QList<Style> styles{Style{}};
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (styles.size() > 1) styles.removeLast();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const Style style = ReadStyle(a, styles.last());
    styles.append(style);
    const QStringView name = xml.name();
    if (name == u"svg") {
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

QIcon MenuBarImage(int index) {
  if (QImageReader::supportedImageFormats().contains("svg")) return QIcon(ImagePath(index));
  QIcon icon;
  for (int size : {16, 24, 32}) icon.addPixmap(RenderMenuBarImage(index, size));
  return icon;
}
