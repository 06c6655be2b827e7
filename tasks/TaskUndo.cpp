/*
 * Keeps the rows of the latest removal, with their positions, so that PutBack can reinsert them.
 * Each non-empty removal replaces the previous one, and PutBack empties it.
 */
#include "tasks/TaskUndo.h"

#include <algorithm>

#include "tasks/TaskModel.h"

namespace vuvide {

void TaskUndo::RemoveRows(TaskModel& model, const std::vector<bool>& which) {
  std::vector<Removed> removed;
  const int count = std::min(model.Count(), static_cast<int>(which.size()));
  for (int row = 0; row < count; ++row) {
    if (!which[static_cast<std::size_t>(row)]) continue;
    Removed entry{row, {}};
    model.ReadRow(row, kPartWholeRow, entry.record);
    removed.push_back(std::move(entry));
  }
  if (removed.empty()) return;
  // Removing from the highest position down keeps the lower recorded positions valid.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) model.Remove(it->position);
  removed_ = std::move(removed);
}

void TaskUndo::RemoveAll(TaskModel& model) {
  if (model.Count() == 0) return;
  std::vector<Removed> removed;
  for (int row = 0; row < model.Count(); ++row) {
    Removed entry{row, {}};
    model.ReadRow(row, kPartWholeRow, entry.record);
    removed.push_back(std::move(entry));
  }
  model.Clear();
  removed_ = std::move(removed);
}

std::vector<int> TaskUndo::PutBack(TaskModel& model) {
  std::vector<int> positions;
  // Reinserting in rising order rebuilds the gaps: rows 1 and 3 of five go back at 1, then at 3.
  for (const Removed& entry : removed_) {
    const int at = std::min(entry.position, model.Count());
    model.Insert(at, entry.record);
    positions.push_back(at);
  }
  removed_.clear();
  return positions;
}

}  // namespace vuvide
