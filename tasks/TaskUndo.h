#pragma once
// The rows that the last removal took from the task list (Delete, Clear, Backspace), so
// that one undo puts them back where they were, with everything they held: no file is
// probed again. One level: a removal replaces what an earlier one left to undo.
#include <vector>

#include "tasks/TaskRow.h"

namespace vuvide {

class TaskModel;

class TaskUndo {
 public:
  // Removes the rows flagged in `which` (one flag per row) and keeps them. Nothing
  // flagged: nothing is removed, and what could be undone before still can.
  void RemoveRows(TaskModel& model, const std::vector<bool>& which);
  // Removes every row and keeps them; an empty list keeps what it had to undo.
  void RemoveAll(TaskModel& model);
  bool CanUndo() const { return !removed_.empty(); }
  // Puts the kept rows back at the positions they had (at the end when the list has
  // grown shorter since) and returns their positions now; empty when there is nothing.
  std::vector<int> PutBack(TaskModel& model);

 private:
  struct Removed {
    int position;
    ltvItemData record;
  };
  std::vector<Removed> removed_;  // positions rising
};

}  // namespace vuvide
