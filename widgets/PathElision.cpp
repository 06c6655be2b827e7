#include "widgets/PathElision.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include "core/PathRoutines.h"

namespace vuvide {
namespace {
const QString kEllipsis(QChar(0x2026));
}

QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  // A backslash is a letter of a file name here, not a separator.
  const qsizetype cut = path.lastIndexOf(QChar(kPathSeparator));
  if (cut <= 0) return metrics.elidedText(path, Qt::ElideMiddle, width);
  const QString name = path.mid(cut);  // with its separator
  const QString folder = path.left(cut);
  const int room = width - metrics.horizontalAdvance(name);
  // The folder keeps at least a letter on each side of the ellipsis, else it says
  // nothing and the room goes to the name.
  if (room >= metrics.horizontalAdvance(folder.left(1) + kEllipsis + folder.right(1)))
    return metrics.elidedText(folder, Qt::ElideMiddle, room) + name;
  return kEllipsis + metrics.elidedText(name, Qt::ElideMiddle,
                                        std::max(0, width - metrics.horizontalAdvance(kEllipsis)));
}

void PathDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const QWidget* widget = option->widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // The room the style leaves for the text: the cell less its text margins.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  option->text = ElidePath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

}  // namespace vuvide
