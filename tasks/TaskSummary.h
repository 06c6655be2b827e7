#pragma once
// The status line under the task list: how many files the list holds and how long they
// play together.
#include <string>
#include <vector>

namespace vuvide {

// "No files", "1 file, total length 00:00:02", "3 files, total length 00:12:34.5".
// lengths are the rows' play times in seconds; a negative one is unknown and is left
// out of the total, which then says how many are unknown.
std::string TaskSummaryText(const std::vector<double>& lengths);

}  // namespace vuvide
