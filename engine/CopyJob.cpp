/*
 * Small helpers for a copy job: the output type taken from the first input's name, and the bars'
 * row and shares at a position, found by walking the inputs' play times.
 */
#include "engine/CopyJob.h"

#include "core/PathRoutines.h"
#include "engine/Progress.h"

namespace vuvide {

std::string CopyOutputExtension(const std::string& firstInput) {
  return LowerAscii(ExtractFileExt(firstInput));
}

// For play times {10, 20}, position 15 gives row 1 with start 10, so Percentage(5, 20) for the row
// and Percentage(15, 30) overall. Position 40 also stays on row 1, giving Percentage(30, 20).
CopyProgress CopyProgressAt(double position, const std::vector<double>& playTimes) {
  CopyProgress progress;
  double total = 0;
  for (double length : playTimes) total += length;
  double start = 0;
  for (std::size_t row = 0; row < playTimes.size(); ++row) {
    progress.row = static_cast<int>(row);
    // The last row takes whatever lies beyond the lengths as they were measured.
    if (position < start + playTimes[row] || row + 1 == playTimes.size()) break;
    start += playTimes[row];
  }
  if (!playTimes.empty())
    progress.current =
        Percentage(position - start, playTimes[static_cast<std::size_t>(progress.row)]);
  progress.total = Percentage(position, total);
  return progress;
}

}  // namespace vuvide
