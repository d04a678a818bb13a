#include "tools/images/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/images/block_letters.h"

namespace vok::images {
namespace {

// The family of the window's background colour, lightest to darkest.
const QColor kMist(200, 219, 246);
const QColor kWindowBlue(165, 195, 239);
const QColor kDusk(140, 173, 228);
const QColor kRing(96, 134, 196);
const QColor kNavy(44, 82, 150);
const QColor kNavyLight(72, 114, 186);
const QColor kLeaf(46, 140, 72);
const QColor kLeafLight(86, 178, 104);

// A cleared image: QImage leaves new pixels undefined, and the output must not depend on them.
QImage blank(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// Three faint bands of white rising from the bottom edge, each a gentle S across the area.
void draw_waves(QPainter& painter, const QRectF& area) {
  const double w = area.width();
  const double h = area.height();
  struct Wave {
    double crest;   // height of the band's left end, as a share of the area's height
    double swing;   // how far the curve rises and falls, the same share
    int alpha;
  };
  for (const Wave& wave : {Wave{0.66, 0.07, 20}, Wave{0.76, 0.05, 24}, Wave{0.86, 0.04, 28}}) {
    const double y = area.top() + wave.crest * h;
    QPainterPath path(QPointF(area.left(), y));
    path.cubicTo(QPointF(area.left() + 0.35 * w, y - wave.swing * h), QPointF(area.left() + 0.65 * w, y + wave.swing * h),
                 QPointF(area.right(), y - 0.5 * wave.swing * h));
    path.lineTo(area.bottomRight());
    path.lineTo(area.bottomLeft());
    path.closeSubpath();
    painter.fillPath(path, QColor(255, 255, 255, wave.alpha));
  }
}

// A plus sign centred on `centre`: bars `thickness` wide and `length` long.
void draw_cross(QPainter& painter, QPointF centre, double length, double thickness, const QColor& colour) {
  painter.fillRect(QRectF(centre.x() - thickness / 2, centre.y() - length / 2, thickness, length), colour);
  painter.fillRect(QRectF(centre.x() - length / 2, centre.y() - thickness / 2, length, thickness), colour);
}

// An icon's ground: a rounded square, `light` at the top shading to `dark` at the bottom.
void draw_tile(QPainter& painter, int side, const QColor& light, const QColor& dark) {
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, side);
  gradient.setColorAt(0.0, light);
  gradient.setColorAt(1.0, dark);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(QRectF(0, 0, side, side), 0.2 * side, 0.2 * side);
}

// The field both pictures stand on: the window's blue, lighter above and deeper below, with
// the waves along the bottom.
QImage draw_field(QSize size) {
  QImage image = blank(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(image.rect());
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0.0, kMist);
  gradient.setColorAt(0.55, kWindowBlue);
  gradient.setColorAt(1.0, kDusk);
  painter.fillRect(area, gradient);
  draw_waves(painter, area);
  painter.end();
  return image;
}

// `value`, or one more, so that side - value is even.
int parity_of(int side, int value) { return value + (side - value) % 2; }

}  // namespace

QImage draw_background(QSize size) {
  QImage image = draw_field(size);
  QPainter painter(&image);
  const QRectF area(image.rect());
  // A pale halo fading out from the upper right keeps the plain field from looking flat.
  const QPointF halo(0.8 * area.width(), 0.1 * area.height());
  QRadialGradient glow(halo, 0.6 * std::max(area.width(), area.height()));
  glow.setColorAt(0.0, QColor(255, 255, 255, 60));
  glow.setColorAt(1.0, QColor(255, 255, 255, 0));
  painter.fillRect(area, glow);
  painter.end();
  return image;
}

QImage draw_emblem(QSize size, std::string_view name, std::string_view version) {
  QImage image = draw_field(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(image.rect());

  const double radius = 0.25 * std::min(area.width(), area.height());
  const QPointF centre(area.center().x(), 0.36 * area.height());
  painter.setPen(QPen(kRing, radius / 8));
  painter.setBrush(Qt::white);
  painter.drawEllipse(centre, radius, radius);
  draw_cross(painter, centre, 1.1 * radius, 0.36 * radius, kNavy);

  // The name and the version under the emblem, whole dots so that they stay sharp.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const double dot = std::max(1.0, std::floor(area.height() / 125));
  double top = centre.y() + radius + 2.5 * dot * 7 / 2;
  for (const std::string_view line : {name, version}) {
    const double left = std::floor((area.width() - block_text_width(line, dot)) / 2);
    draw_block_text(painter, QPointF(left, std::floor(top)), dot, line, kNavy);
    top += 12 * dot;
  }
  painter.setRenderHint(QPainter::Antialiasing);

  // The box is shown without a frame: the picture brings its own edge.
  const double edge = 2;
  painter.setPen(QPen(kNavy, edge));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2));
  painter.end();
  return image;
}

AboutLines about_lines(std::string_view caption) {
  const auto trimmed = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  };
  for (size_t at = caption.find(" v"); at != std::string_view::npos; at = caption.find(" v", at + 1)) {
    if (at + 2 < caption.size() && std::isdigit(static_cast<unsigned char>(caption[at + 2])))
      return {trimmed(caption.substr(0, at)), trimmed(caption.substr(at + 1))};
  }
  return {trimmed(caption), {}};
}

QImage draw_icon(int side) {
  QImage image = blank(QSize(side, side));
  QPainter painter(&image);
  draw_tile(painter, side, kNavyLight, kNavy);

  // Bars of whole pixels, with as many pixels on either side: the icon stays sharp at 16.
  const int thickness = parity_of(side, std::max(2, side / 4));
  const int length = parity_of(side, 5 * side / 8);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw_cross(painter, QPointF(side / 2.0, side / 2.0), length, thickness, Qt::white);
  painter.end();
  return image;
}

QImage draw_ok_icon(int side) {
  QImage image = blank(QSize(side, side));
  QPainter painter(&image);
  draw_tile(painter, side, kLeafLight, kLeaf);

  QPainterPath tick(QPointF(0.24 * side, 0.52 * side));
  tick.lineTo(QPointF(0.42 * side, 0.70 * side));
  tick.lineTo(QPointF(0.76 * side, 0.30 * side));
  painter.setPen(QPen(Qt::white, std::max(2.0, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
  painter.end();
  return image;
}

}  // namespace vok::images
