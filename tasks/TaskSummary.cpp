/*
 * Builds the status-line text from per-row play lengths, counting negative lengths as unknown.
 */
#include "tasks/TaskSummary.h"

#include "tasks/TimeText.h"

namespace vuvide {
namespace {

std::string Files(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string TaskSummaryText(const std::vector<double>& lengths) {
  if (lengths.empty()) return "No files";
  double total = 0;
  std::size_t unknown = 0;
  for (double length : lengths) {
    if (length >= 0)
      total += length;
    else
      ++unknown;
  }
  std::string text = Files(lengths.size()) + ", total length " + FormatTimeText(total);
  // Lengths 10 and -1 give "2 files, total length", then 10 s formatted, then " (1 file of unknown
  // length)".
  if (unknown > 0) text += " (" + Files(unknown) + " of unknown length)";
  return text;
}

}  // namespace vuvide
