// The job of a profile that joins without re-encoding (engine/CopyJob.h): the inputs are
// compared before anything runs, then the joining pass copies them into the output.
#include <QString>

#include "core/PathRoutines.h"
#include "engine/Job.h"
#include "engine/JobClock.h"
#include "engine/OutputSafety.h"
#include "tasks/StreamProbe.h"

namespace vuvide {

void Job::RunCopyJob() {
  std::vector<std::string> inputs;
  for (const JobInput& input : plan_.inputs) inputs.push_back(input.path);

  // The check comes first: when the inputs differ, or the output would take an input's
  // place, nothing runs and nothing is written.
  std::string problem = OutputProblem(inputs, plan_.output, AddTrailingBackslash(plan_.tempDir));
  if (problem.empty()) problem = CopyProblem(inputs);
  if (!problem.empty()) {
    Ending refusal;
    refusal.pass = Pass::Joining;
    refusal.rows = kNoRow;
    refusal.failure = {JobMessage::Kind::Information,
                       QString::fromStdString(problem),
                       "Cannot Join Without Re-encoding",
                       {}};
    refusal.failureLog = "refused: " + problem;
    Finish(refusal);
    return;
  }
  log_.Note("The inputs match: they are copied without re-encoding.");
  // Every input is still a plain file that can be read, and one changed since it was
  // added has been probed again, before the run.
  if (!CheckInputsAtStart()) return;

  // No conversion pass: the clock and the job view start with the one run.
  clock_->Clear();
  clock_->Start();
  RunJoiningPass(plan_.joinOptions(), true);
}

}  // namespace vuvide
