#pragma once
// A picture that acts as a button: it reports mouse moves, presses and releases, and
// raises its click when the left mouse button comes up over it. Its picture state (0
// normal, 1 hover, 2 pressed) is kept in the "tag" property. Being a real button, it is
// announced as one by screen readers and can be pressed through them.
#include <QAbstractButton>
#include <QPixmap>

namespace vuvide {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PictureButton(QWidget* parent = nullptr);

  int tag() const;
  void setTag(int tag);

  // The picture drawn at the button's top-left corner.
  void setPixmap(const QPixmap& pixmap);
  const QPixmap& pixmap() const { return pixmap_; }

  QSize sizeHint() const override;

 signals:
  void mouseMoved();
  void mousePressed();
  // clicked() comes on release over the button, before mouseReleased.
  void mouseReleased();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPixmap pixmap_;
};

}  // namespace vuvide
