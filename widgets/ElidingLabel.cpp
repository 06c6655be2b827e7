/*
 * Draws the label's text cut in its middle to fit the contents rect. On every paint it sets the
 * full text as the tooltip, but only when something was cut.
 */
#include "widgets/ElidingLabel.h"

#include <QPainter>
#include <QStyle>

namespace vuvide {

QString ElidingLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  const QString shown = shownText();
  setToolTip(shown == text() ? QString() : text());
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                        isEnabled(), shown, foregroundRole());
}

}  // namespace vuvide
