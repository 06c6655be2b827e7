#pragma once
// The join without re-encoding, as the job runs it: there is no conversion pass (nothing
// is converted, so no intermediate file is made); Start compares the inputs first
// (tasks/StreamProbe.h) and refuses before any run when they differ; then one encoder
// run copies every input into the output ("-ovc copy -oac copy"), while the bars show the
// input being copied and the whole job. Plain functions the job and Start use.
#include <optional>
#include <string>
#include <vector>

namespace vuvide {

// The output type of a copy: the first input's extension, lower-cased, with its point
// (".mp4", ".mts"); empty when it has none.
std::string CopyOutputExtension(const std::string& firstInput);

// What the bars show at a position (seconds of output written) of a copy whose inputs
// last these play times (seconds; 0 for one not known): the row being copied, its own
// share and the whole job's share, 0..100; a share is missing where its length is 0.
struct CopyProgress {
  int row = 0;
  std::optional<int> current;
  std::optional<int> total;
};
CopyProgress CopyProgressAt(double position, const std::vector<double>& playTimes);

}  // namespace vuvide
