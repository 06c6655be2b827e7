/*
 * Runs one encoder process and waits for its end inside a local event loop. The runner's output
 * signal feeds the log, the warning reader, a bounded tail and the progress reader, and its
 * finished signal quits the loop. A single-shot watchdog restarted by every output chunk aborts a
 * silent run. Abort keeps the first reason and kills the process, and Run reports that reason in
 * RunEnd.
 */
#include "engine/EncoderRun.h"

#include <sys/wait.h>

#include <QEventLoop>
#include <QTimer>

#include "engine/CommandLine.h"
#include "engine/EncoderWarnings.h"
#include "engine/InputChecks.h"
#include "engine/JobCommands.h"
#include "engine/Progress.h"

namespace vuvide {
namespace {

// The output kept to find the encoder's reason when a run fails.
constexpr std::size_t kReasonTail = 8192;

}  // namespace

// A run counts as successful only if it started and exited normally with status 0; a killed run
// fails.
bool RunEnd::Succeeded() const {
  return started && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

RunEnd EncoderRun::Run(const std::string& program, const std::string& commandLine,
                       const ProgressStep& step) {
  RunEnd end;
  log_.RunStarted(program, commandLine);
  positionText_.clear();
  RunReader reader;
  WarningReader warnings;
  std::string tail;
  bool ended = false;
  QEventLoop loop;
  // The loop is the connections' context: they go with it when the run is over.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.setInterval(silenceLimitMs_);
  // The watchdog ends the run through Abort, so its reason becomes the run's stop reason.
  QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
    Abort("the encoder program wrote nothing for " + SecondsText(silenceLimitMs_ / 1000.0) +
          " and was stopped");
  });
  abortReason_.clear();
  QObject::connect(&runner_, &EncoderRunner::output, &loop, [&](const QByteArray& bytes) {
    // Any output, even one without a figure, restarts the silence limit.
    watchdog.start();
    const std::string_view chunk(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    log_.Output(chunk);
    warnings.Take(chunk);
    tail.append(chunk);
    // Only the last 8192 bytes are kept; LastReasonLine searches them after the run ends.
    if (tail.size() > kReasonTail) tail.erase(0, tail.size() - kReasonTail);
    // The step is called only when the reader reports a new figure.
    if (!reader.Take(ChunkText(bytes.constData(), chunk.size()))) return;
    positionText_ = reader.PositionText();
    try {
      step(positionText_);
    } catch (const std::exception& failure) {
      // One figure that cannot be shown leaves the display as it was; the run goes on.
      log_.Note(std::string("The progress could not be shown: ") + failure.what());
    }
  });
  QObject::connect(&runner_, &EncoderRunner::finished, &loop, [&](int waitStatus) {
    end.waitStatus = waitStatus;
    ended = true;
    loop.quit();
  });
  // No signal follows a failed start, so the function returns without entering the loop.
  if (!runner_.Start(program, SplitCommandLine(commandLine), end.startError)) {
    log_.RunEnded("the encoder program cannot be started: " + end.startError);
    return end;
  }
  end.started = true;
  watchdog.start();
  // The guard skips the loop if finished was already handled, since a later quit would not stop
  // it.
  if (!ended) loop.exec();
  end.reason = LastReasonLine(tail);
  end.stopReason = abortReason_;
  if (!abortReason_.empty()) log_.Note("The run was ended: " + abortReason_);
  warnings.Finish();
  end.warnings = warnings.Warnings();
  end.droppedWarnings = warnings.Dropped();
  log_.RunEnded(DescribeWaitStatus(end.waitStatus));
  return end;
}

void EncoderRun::Abort(const std::string& reason) {
  // The first reason is kept when several bounds end the same run.
  if (abortReason_.empty()) abortReason_ = reason;
  runner_.Terminate();
}

}  // namespace vuvide
