#include "widgets/PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vuvide {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);  // reachable from the keyboard: Space or Enter clicks
  setCursor(Qt::PointingHandCursor);
  setTag(0);
}

int PictureButton::tag() const {
  return property("tag").toInt();
}
void PictureButton::setTag(int tag) {
  setProperty("tag", tag);
}

void PictureButton::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  update();
}

QSize PictureButton::sizeHint() const {
  return pixmap_.isNull() ? QSize(133, 65) : pixmap_.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is the same whether the button is enabled or not: it has its own looks.
  if (!pixmap_.isNull()) painter.drawPixmap(QPoint(0, 0), pixmap_);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  // A focus frame only once the keyboard is in use, as other buttons do.
  if (hasFocus() && (focus.state & QStyle::State_KeyboardFocusChange)) {
    focus.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved();
  QAbstractButton::mouseMoveEvent(event);
}

// Any mouse button changes the picture; only the left one clicks.
void PictureButton::mousePressEvent(QMouseEvent* event) {
  emit mousePressed();
  if (event->button() == Qt::LeftButton) QAbstractButton::mousePressEvent(event);
  event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QAbstractButton::mouseReleaseEvent(event);
  emit mouseReleased();
  event->accept();
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  // Space is the button's own (a click when it comes up); Enter clicks at once.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace vuvide
