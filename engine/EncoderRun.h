#pragma once
// One encoder run of a job: starts the encoder through the EncoderRunner, writes the
// command line and everything the encoder prints to the job's log, reads the progress
// figures and the warnings, and returns once the run has ended. Waiting is the event
// loop's: the window (or the command line's signal handling) answers meanwhile.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/EncoderRunner.h"
#include "engine/JobLog.h"

namespace vuvide {

// How one encoder run ended.
struct RunEnd {
  bool started = false;
  std::string startError;  // why it could not be started
  int waitStatus = -1;     // as waitpid gives it
  std::string reason;      // the encoder's last line that is no progress line nor warning
  std::vector<std::string> warnings;  // the text of its "Warning: " lines
  std::size_t droppedWarnings = 0;    // warnings beyond those kept
  std::string stopReason;             // why the job ended the run itself (watchdog, a bound)
  bool Succeeded() const;
};

class EncoderRun {
 public:
  using ProgressStep = std::function<void(const std::string& figure)>;

  EncoderRun(EncoderRunner& runner, JobLog& log) : runner_(runner), log_(log) {}

  // Starts program with the command line, calls step with the figure text of each chunk
  // from the 21st on, and returns once the run has ended. An error inside step is logged
  // and ignored for that chunk.
  RunEnd Run(const std::string& program, const std::string& commandLine, const ProgressStep& step);
  // Kills the encoder of the running run; nothing once it has ended.
  void Terminate() { runner_.Terminate(); }
  // Ends the running run as a failure with this reason (a run past its bounds).
  void Abort(const std::string& reason);
  // A run that writes nothing (no figure, no line) for this long is hung, on an input
  // that never ends or a file that never answers, and is ended.
  void SetSilenceLimit(int milliseconds) { silenceLimitMs_ = milliseconds; }
  // The last figure text of the last run.
  const std::string& PositionText() const { return positionText_; }

 private:
  EncoderRunner& runner_;
  JobLog& log_;
  std::string positionText_;
  std::string abortReason_;  // set by Abort for the running run
  int silenceLimitMs_ = 60'000;
};

}  // namespace vuvide
