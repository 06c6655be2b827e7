#pragma once
// Long paths in a narrow column: the folder part gives way first, in its middle, so the
// file name stays whole as long as it fits ("/home/ann/…/Holiday/beach.mp4").
#include <QStyledItemDelegate>

class QFontMetrics;

namespace vuvide {

// The path as it fits in width pixels of the font: whole when it fits, else with the
// middle of its folder part left out, else only the end of the name kept whole as far
// as it fits.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

// Draws a column of paths with ElidePath.
class PathDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace vuvide
