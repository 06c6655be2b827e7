#include "tasks/TaskModel.h"

#include "app/Failure.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace {

void CheckPart(int part) {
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
  const std::string& text =
      index.column() == 0 ? row.caption : row.texts[static_cast<std::size_t>(index.column() - 1)];
  if (role == Qt::DisplayRole) return QString::fromStdString(text);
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
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

const TaskModel::Row& TaskModel::At(int row) const {
  if (row < 0 || row >= Count())
    throw Failure("List index out of bounds (" + std::to_string(row) + ")");
  return rows_[static_cast<std::size_t>(row)];
}

void TaskModel::ReadRow(int row, int part, ltvItemData& record) const {
  CheckPart(part);
  const Row& source = At(row);
  if (part == kPartCaption || part == kPartWholeRow) record.Path = source.caption;
  if (part == kPartCaption) return;
  for (int n = 0; n < kSubItemCount; ++n) {
    if (part != kPartWholeRow && part != n) continue;
    auto& text = record.Texts[static_cast<std::size_t>(n)];
    text = source.texts[static_cast<std::size_t>(n)];
    const int slot = NumberSlotOfPart(n);
    if (slot >= 0) record.Numbers[static_cast<std::size_t>(slot)] = ParseTimeText(text);
  }
}

void TaskModel::WriteRow(int row, int part, const ltvItemData& record) {
  CheckPart(part);
  At(row);
  Row& target = rows_[static_cast<std::size_t>(row)];
  if (part == kPartCaption || part == kPartWholeRow) target.caption = record.Path;
  if (part != kPartCaption)
    for (int n = 0; n < kSubItemCount; ++n)
      if (part == kPartWholeRow || part == n)
        target.texts[static_cast<std::size_t>(n)] = record.Texts[static_cast<std::size_t>(n)];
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

}  // namespace vuvide
