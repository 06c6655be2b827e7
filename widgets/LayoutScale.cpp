/*
 * Scales layout pixels by the application font's point size over 8 points, never below 1. Each
 * call rereads the application font, so a changed font shows in later calls. A 10-point font gives
 * 1.25, so Scaled(90) is qRound(112.5) = 113.
 */
#include "widgets/LayoutScale.h"

#include <QApplication>
#include <QFontInfo>
#include <algorithm>

namespace vuvide {

qreal FontPoints(const QFont& font) {
  // A font given in pixels has a size in points all the same.
  return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

qreal LayoutScale() {
  return std::max<qreal>(1, FontPoints(QApplication::font()) / kLayoutFontPoints);
}

int Scaled(int pixels) {
  return qRound(pixels * LayoutScale());
}

QPoint Scaled(QPoint point) {
  return {Scaled(point.x()), Scaled(point.y())};
}

QSize Scaled(QSize size) {
  return {Scaled(size.width()), Scaled(size.height())};
}

// The corner and the size are rounded separately, so the right edge is the sum of two rounded
// values.
QRect Scaled(QRect rect) {
  return {Scaled(rect.topLeft()), Scaled(rect.size())};
}

QFont LayoutFont(QFont font) {
  font.setPointSizeF(kLayoutFontPoints * LayoutScale());
  return font;
}

}  // namespace vuvide
