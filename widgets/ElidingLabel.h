#pragma once
// A label for a name that may be longer than its room (the file being converted): the
// middle of the name gives way ("long-pho…trait.mp4"), so its start and its extension stay
// in sight; the whole name stays the label's text, for screen readers, and its tooltip.
#include <QLabel>

namespace vuvide {

class ElidingLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // The text as drawn in the label's room.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vuvide
