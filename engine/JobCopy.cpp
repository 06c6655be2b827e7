// The job of a profile that joins without re-encoding (engine/CopyJob.h): the inputs are
// compared before anything runs, then the joining pass copies them into the output.
#include <QString>
#include <QTimer>

#include "core/PathRoutines.h"
#include "engine/Job.h"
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
    log_.Result("refused: " + problem);
    ReportEnd(JobOutcome::Result::Failed, QString::fromStdString(problem));
    emit told({JobMessage::Kind::Information,
               QString::fromStdString(problem),
               "Cannot Join Without Re-encoding",
               {}});
    state_ = jsIdle;
    return;
  }
  log_.Note("The inputs match: they are copied without re-encoding.");

  // No conversion pass: the clock and the job view start with the one run.
  emit clockChanged(QString(), QString());
  ShowProgress(0, 0);
  elapsedSeconds_ = 0;
  remainingSeconds_ = 0;
  timerTime_->start();
  RunJoiningPass(plan_.joinOptions(), true);
}

}  // namespace vuvide
