#pragma once
// The forms place their controls in pixels, laid out for an 8-point font. A larger
// application font (the desktop's font size, which the skin takes over) makes every
// position and size of the layout grow by the ratio of the two sizes, so each text keeps
// the room it was given, as a higher dpi grows the whole window. At 8 points or less the
// layout keeps its own pixels.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vuvide {

// The size of the font the layout's pixels were chosen for.
inline constexpr qreal kLayoutFontPoints = 8;

// A font's size in points, also for a font given in pixels.
qreal FontPoints(const QFont& font);

// The application font's size over the layout's font size; never less than 1.
qreal LayoutScale();

// The layout's pixels grown by LayoutScale().
int Scaled(int pixels);
QPoint Scaled(QPoint point);
QSize Scaled(QSize size);
QRect Scaled(QRect rect);

// The font at the size the layout has grown for: 8 points times LayoutScale().
QFont LayoutFont(QFont font);

}  // namespace vuvide
