#pragma once
// The task rows: a list of row records (caption and ten sub-items each) and the table
// model the task list view shows. Column 0 shows the caption (the input's full path),
// columns 1 to 3 sub-items 0 to 2 (length, size, status); sub-items 3 to 9 have no
// column. The numbers of a record are worked out from its texts on every read.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "tasks/TaskRow.h"

namespace vuvide {

class TaskModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumnCount = 4;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Rows are dragged only within their own list, where a drop moves them (drags of
  // files from elsewhere are the window's).
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  int Count() const { return static_cast<int>(rows_.size()); }
  // Copies from the row at position row (from 0) into record: part -1 the caption,
  // -2 the whole row, 0 to 9 that sub-item (with its number for parts 0 and 5 to 9).
  // Throws Failure for a row or part that does not exist.
  void ReadRow(int row, int part, ltvItemData& record) const;
  // Copies from record into the row, the same parts; numbers are never written.
  void WriteRow(int row, int part, const ltvItemData& record);
  // Appends a row with the record's caption and texts; returns its position.
  int Append(const ltvItemData& record);
  // The first row whose caption is path exactly; -1 when none.
  int Find(const std::string& path) const;
  void Remove(int row);
  void Clear();
  // Puts a row in at position row (0 to Count()), moving the rows from there down.
  void Insert(int row, const ltvItemData& record);
  // Puts the rows in a new order: order[i] is the old position of the row that comes
  // to position i. Selections and the current row follow their rows.
  void Reorder(const std::vector<int>& order);

 private:
  struct Row {
    std::string caption;
    std::array<std::string, kSubItemCount> texts;
  };
  const Row& At(int row) const;
  std::vector<Row> rows_;
};

}  // namespace vuvide
