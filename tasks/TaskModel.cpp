/*
 * Holds the task rows in a vector and shows them to Qt views as a four-column table. The program
 * edits rows through ReadRow, WriteRow, Append, Insert, Remove, Clear and Reorder, each wrapped in
 * the model's change notifications. Bad positions or parts throw Failure before anything changes.
 * A drag packs sorted row positions with a tag naming this process and model, and a drop accepts
 * only its own tag. The drop plans the new order with PlanDragMove and applies it through Reorder.
 */
#include "tasks/TaskModel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <algorithm>
#include <optional>

#include "core/Failure.h"
#include "tasks/TaskList.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace {

// Rows dragged within a list: the list they come from and their positions.
constexpr const char* kRowsMimeType = "application/x-vuvide-task-rows";

void CheckPart(int part) {
  // Parts from kPartWholeRow up to kSubItemCount - 1 pass; anything else throws before a row is
  // touched.
  if (part < kPartWholeRow || part >= kSubItemCount)
    throw Failure("Invalid row part (" + std::to_string(part) + ")");
}

}  // namespace

int TaskModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

int TaskModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TaskModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || index.column() >= kColumnCount) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  // Column c above 0 shows sub-item c - 1, so only sub-items 0 to 2 are ever displayed.
  const std::string& text =
      index.column() == 0 ? row.caption : row.texts[static_cast<std::size_t>(index.column() - 1)];
  if (role == Qt::DisplayRole) return QString::fromStdString(text);
  // Only the caption column has a tooltip, repeating its full path.
  if (role == Qt::ToolTipRole && index.column() == 0) return QString::fromStdString(text);
  return {};
}

QVariant TaskModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kCaptions[kColumnCount] = {"Input File", "Length", "Size", "Status"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  return QString(kCaptions[section]);
}

Qt::ItemFlags TaskModel::flags(const QModelIndex& index) const {
  // Rows are dropped between rows, never onto one: only the list itself takes drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren |
         Qt::ItemIsDragEnabled;
}

const TaskModel::Row& TaskModel::At(int row) const {
  if (row < 0 || row >= Count())
    throw Failure("List index out of bounds (" + std::to_string(row) + ")");
  return rows_[static_cast<std::size_t>(row)];
}

void TaskModel::ReadRow(int row, int part, ltvItemData& record) const {
  CheckPart(part);
  // CheckPart runs first, so a bad part is reported even when the row is also out of range.
  const Row& source = At(row);
  if (part == kPartCaption || part == kPartWholeRow) record.Path = source.caption;
  // A caption read stops here; fields of record outside the part keep whatever the caller put in
  // them.
  if (part == kPartCaption) return;
  for (int n = 0; n < kSubItemCount; ++n) {
    if (part != kPartWholeRow && part != n) continue;
    auto& text = record.Texts[static_cast<std::size_t>(n)];
    text = source.texts[static_cast<std::size_t>(n)];
    const int slot = NumberSlotOfPart(n);
    // Numbers are not stored: each read parses them again from the text. Only sub-items whose
    // NumberSlotOfPart is not negative get one.
    if (slot >= 0) record.Numbers[static_cast<std::size_t>(slot)] = ParseTimeText(text);
  }
}

void TaskModel::WriteRow(int row, int part, const ltvItemData& record) {
  CheckPart(part);
  // Called only for its bounds check, so an unknown row throws before anything is written.
  At(row);
  Row& target = rows_[static_cast<std::size_t>(row)];
  if (part == kPartCaption || part == kPartWholeRow) target.caption = record.Path;
  if (part != kPartCaption)
    for (int n = 0; n < kSubItemCount; ++n)
      if (part == kPartWholeRow || part == n)
        target.texts[static_cast<std::size_t>(n)] = record.Texts[static_cast<std::size_t>(n)];
  // The whole row is reported changed even when one sub-item was written, including sub-items with
  // no column.
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

int TaskModel::Append(const ltvItemData& record) {
  const int row = Count();
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back({record.Path, record.Texts});
  endInsertRows();
  return row;
}

int TaskModel::Find(const std::string& path) const {
  for (int row = 0; row < Count(); ++row)
    if (rows_[static_cast<std::size_t>(row)].caption == path) return row;
  return -1;
}

void TaskModel::Remove(int row) {
  At(row);
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void TaskModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void TaskModel::Insert(int row, const ltvItemData& record) {
  if (row < 0 || row > Count())
    throw Failure("List index out of bounds (" + std::to_string(row) + ")");
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, Row{record.Path, record.Texts});
  endInsertRows();
}

void TaskModel::Reorder(const std::vector<int>& order) {
  const int count = Count();
  std::vector<int> newPosition(static_cast<std::size_t>(count), -1);
  if (static_cast<int>(order.size()) != count) throw Failure("Invalid row order");
  // The whole order is checked before any signal or move, so a bad order throws with the model
  // untouched. For order 2,0,1, newPosition becomes 1,2,0, so old row 2 goes to 0.
  for (int i = 0; i < count; ++i) {
    const int old = order[static_cast<std::size_t>(i)];
    if (old < 0 || old >= count || newPosition[static_cast<std::size_t>(old)] >= 0)
      throw Failure("Invalid row order");
    newPosition[static_cast<std::size_t>(old)] = i;
  }
  // Views must hear of the change before rows_ moves; the vertical hint says only row order
  // changes.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<Row> reordered;
  reordered.reserve(rows_.size());
  for (int old : order) reordered.push_back(std::move(rows_[static_cast<std::size_t>(old)]));
  rows_ = std::move(reordered);
  // Persistent indexes still hold their old rows here, and newPosition maps them to the new ones.
  // This is how selections and the current row follow their rows.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  for (const QModelIndex& index : before)
    after << this->index(newPosition[static_cast<std::size_t>(index.row())], index.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- dragging rows within the list ----

Qt::DropActions TaskModel::supportedDragActions() const {
  return Qt::MoveAction;
}

Qt::DropActions TaskModel::supportedDropActions() const {
  return Qt::MoveAction;
}

QStringList TaskModel::mimeTypes() const {
  return {kRowsMimeType};
}

namespace {
// The list a drag belongs to: this process and this model.
QByteArray ListTag(const TaskModel* model) {
  // The tag has the form pid:address, so a drag from another list or another running process does
  // not match.
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(model));
}

// The dragged rows, when the drag comes from the list tagged `tag`.
std::optional<std::vector<int>> DraggedRows(const QMimeData* data, const QByteArray& tag) {
  if (!data || !data->hasFormat(kRowsMimeType)) return std::nullopt;
  QByteArray payload = data->data(kRowsMimeType);
  QDataStream in(&payload, QIODevice::ReadOnly);
  QByteArray from;
  QList<int> rows;
  in >> from >> rows;
  // A short or garbled payload leaves the stream status not Ok and is refused like a foreign tag.
  if (in.status() != QDataStream::Ok || from != tag) return std::nullopt;
  return std::vector<int>(rows.begin(), rows.end());
}
}  // namespace

QMimeData* TaskModel::mimeData(const QModelIndexList& indexes) const {
  QList<int> rows;
  for (const QModelIndex& index : indexes)
    if (index.isValid() && !rows.contains(index.row())) rows << index.row();
  std::sort(rows.begin(), rows.end());
  QByteArray payload;
  QDataStream out(&payload, QIODevice::WriteOnly);
  out << ListTag(this) << rows;
  auto* data = new QMimeData;
  data->setData(kRowsMimeType, payload);
  return data;
}

bool TaskModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                const QModelIndex& parent) const {
  // An invalid parent means the drop falls between rows at the top level, never onto a row.
  return action == Qt::MoveAction && !parent.isValid() && DraggedRows(data, ListTag(this));
}

bool TaskModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                             const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  std::vector<int> moved = *DraggedRows(data, ListTag(this));
  std::sort(moved.begin(), moved.end());
  // A row of -1, as for a drop below the last row, or one past the end becomes Count(), the end of
  // the list.
  const int to = row < 0 || row > Count() ? Count() : row;
  const std::vector<int> order = PlanDragMove(Count(), moved, to);
  // The drop is taken even when it changes nothing, so the view removes nothing: the
  // model has no removeRows(), which is what keeps a finished move from deleting rows.
  if (order.empty()) return true;
  Reorder(order);
  return true;
}

}  // namespace vuvide
