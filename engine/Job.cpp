#include "engine/Job.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/PartialOutput.h"
#include "core/PathRoutines.h"
#include "engine/CommandLine.h"
#include "engine/InputChecks.h"
#include "engine/JobCommands.h"
#include "engine/OutputPlacing.h"
#include "engine/OutputSafety.h"
#include "engine/Progress.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace fs = std::filesystem;
namespace {

// The output kept to find the encoder's reason when a run fails.
constexpr std::size_t kReasonTail = 8192;
constexpr std::size_t kReasonLength = 400;
// A conversion that goes this far past its input's length is taken as runaway.
constexpr double kRunawayFactor = 2.0;
constexpr double kRunawaySeconds = 60.0;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

double PlayTime(const JobInput& input) {
  return input.lengthSeconds > 0 ? input.lengthSeconds : 0;
}

void DeleteIfExists(const std::string& path) {
  std::error_code ignored;  // a file that is gone already is what was wanted
  fs::remove(path, ignored);
}

// What is known of a file before the join run, to tell afterwards whether the run wrote
// it and whether the file under that name is still the one that was there.
struct FileMark {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::file_time_type written{};
  std::uintmax_t size = 0;
};

FileMark MarkOf(const std::string& path) {
  FileMark mark;
  std::error_code error;
  struct stat status {};
  if (!fs::is_regular_file(path, error) || ::stat(path.c_str(), &status) != 0) return mark;
  mark.device = status.st_dev;
  mark.inode = status.st_ino;
  mark.written = fs::last_write_time(path, error);
  if (!error) mark.size = fs::file_size(path, error);
  mark.exists = !error;
  return mark;
}

// The run wrote the file: it is there and differs from what was there before.
bool Written(const FileMark& before, const FileMark& after) {
  return after.exists &&
         (!before.exists || after.device != before.device || after.inode != before.inode ||
          after.written != before.written || after.size != before.size);
}

bool NonEmptyFile(const std::string& path) {
  const FileMark mark = MarkOf(path);
  return mark.exists && mark.size > 0;
}

// Why a run that was started failed, in words: the encoder's own reason when it gave
// one and ended by itself.
std::string FailureReason(const RunEnd& end) {
  if (!end.stopReason.empty()) return end.stopReason;
  if (WIFSIGNALED(end.waitStatus))
    return "the encoder program was " + DescribeWaitStatus(end.waitStatus);
  std::string reason = end.reason;
  if (reason.size() > kReasonLength) reason = reason.substr(0, kReasonLength) + "...";
  if (!reason.empty()) return reason;
  return "the encoder program ended with " + DescribeWaitStatus(end.waitStatus);
}

std::string TimeSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

}  // namespace

bool RunEnd::Succeeded() const {
  return started && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

Job::Job(EncoderRunner& runner, QObject* parent) : QObject(parent), runner_(runner) {
  qRegisterMetaType<JobMessage>();
  qRegisterMetaType<JobOutcome>();
  timerTime_ = new QTimer(this);
  timerTime_->setObjectName("timerTime");
  timerTime_->setInterval(1000);
  connect(timerTime_, &QTimer::timeout, this, [this] { timerTimeTimer(); });
}

Job::~Job() {
  runner_.Terminate();
  RemoveJobFiles();
}

bool Job::ClockRunning() const {
  return timerTime_->isActive();
}

// ---- the job ----

void Job::Run(const JobPlan& plan) {
  if (inProgress_) return;
  inProgress_ = true;
  plan_ = plan;
  outputName_ = plan.output;
  encoderPath_ = plan.encoderPath;
  log_ = JobLog();
  log_.Open(plan.logFolder);
  log_.Note("Encoder: " + plan.encoderPath);
  for (std::size_t i = 0; i < plan.inputs.size(); ++i)
    log_.Note("Input " + std::to_string(i) + ": " + plan.inputs[i].path);
  log_.Note("Output: " + plan.output);
  log_.Note("Temp Dir: " + plan.tempDir);

  // A failure nobody handles (the option builder's, say) still ends the job cleanly: no
  // encoder, clock, job view or intermediate is left behind.
  struct Unwind {
    Job& job;
    bool done = false;
    ~Unwind() {
      if (done) return;
      job.runner_.Terminate();
      job.timerTime_->stop();
      job.RemoveJobFiles();
      job.log_.Result("ended by an unexpected failure");
      emit job.viewChanged(false);
      job.state_ = jsIdle;
      job.inProgress_ = false;
    }
  } unwind{*this};

  try {
    RunConversionPass();
    if (state_ != jsStopped) RunJoiningPass(plan_.joinOptions());
  } catch (const std::exception& failure) {
    // The joining options cannot be had (the profile changed or went away during the
    // conversions, say): a failure of the job like any other, with its reason and log.
    runner_.Terminate();
    for (int row = 0; row < static_cast<int>(plan_.inputs.size()); ++row)
      SetRowStatus(row, "Failed");
    const std::string reason = failure.what();
    EndJob(FailureMessage("The joining into " + Quoted(outputName_) + " has failed: " + reason),
           jsIdle, "failed: " + reason);
  }
  unwind.done = true;
  inProgress_ = false;
}

void Job::Stop(const std::string& why) {
  if (state_ != jsRunning) return;
  state_ = jsStopped;
  log_.Note(why);
  TerminateEncoder();
}

// ---- one run ----

RunEnd Job::RunEncoder(const std::string& commandLine, const ProgressStep& step) {
  RunEnd end;
  log_.RunStarted(encoderPath_, commandLine);
  positionText_.clear();
  RunReader reader;
  std::string tail;
  bool ended = false;
  QEventLoop loop;
  // The loop is the connections' context: they go with it when the run is over.
  // The watchdog: a run that writes nothing (no figure, no line) for the plan's limit is
  // hung, on an input that never ends or a file that never answers, and is ended.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.setInterval(plan_.silenceLimitMs);
  connect(&watchdog, &QTimer::timeout, &loop, [&] {
    AbortEncoder("the encoder program wrote nothing for " +
                 TimeSeconds(plan_.silenceLimitMs / 1000.0) + " and was stopped");
  });
  abortReason_.clear();
  connect(&runner_, &EncoderRunner::output, &loop, [&](const QByteArray& bytes) {
    watchdog.start();
    const std::string_view chunk(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    log_.Output(chunk);
    tail.append(chunk);
    if (tail.size() > kReasonTail) tail.erase(0, tail.size() - kReasonTail);
    if (!reader.Take(ChunkText(bytes.constData(), chunk.size()))) return;
    positionText_ = reader.PositionText();
    try {
      step(positionText_);
    } catch (const std::exception& failure) {
      // One figure that cannot be shown leaves the display as it was; the run goes on.
      log_.Note(std::string("The progress could not be shown: ") + failure.what());
    }
  });
  connect(&runner_, &EncoderRunner::finished, &loop, [&](int waitStatus) {
    end.waitStatus = waitStatus;
    ended = true;
    loop.quit();
  });
  if (!runner_.Start(encoderPath_, SplitCommandLine(commandLine), end.startError)) {
    log_.RunEnded("the encoder program cannot be started: " + end.startError);
    return end;
  }
  end.started = true;
  watchdog.start();
  if (!ended) loop.exec();
  end.reason = LastReasonLine(tail);
  end.stopReason = abortReason_;
  if (!abortReason_.empty()) log_.Note("The run was ended: " + abortReason_);
  log_.RunEnded(DescribeWaitStatus(end.waitStatus));
  return end;
}

void Job::TerminateEncoder() {
  runner_.Terminate();
}

void Job::AbortEncoder(const std::string& reason) {
  if (abortReason_.empty()) abortReason_ = reason;
  runner_.Terminate();
}

// ---- bars and clock ----

void Job::ShowProgress(std::optional<int> current, std::optional<int> total) {
  if (current) currentBar_ = ClampPercent(*current);
  if (total) totalBar_ = ClampPercent(*total);
  emit progressChanged(currentBar_, totalBar_);
}

void Job::timerTimeTimer() {
  ++elapsedSeconds_;
  if (const auto remaining = RemainingSecondsFor(elapsedSeconds_, totalBar_))
    remainingSeconds_ = *remaining;
  emit clockChanged(Q(FormatTimeText(elapsedSeconds_)),
                    Q(FormatTimeText(remainingSeconds_ < 0 ? 0 : remainingSeconds_)));
}

// ---- messages and endings ----

JobMessage Job::FailureMessage(const std::string& text) const {
  JobMessage message;
  message.kind = JobMessage::Kind::Failure;
  message.text = Q(text + (log_.Path().empty() ? "" : "\n\nThe job's log: " + log_.Path()));
  message.caption = Q(plan_.productName);
  message.logPath = Q(log_.Path());
  return message;
}

JobMessage Job::CannotStartMessage(const std::string& error) const {
  JobMessage message =
      FailureMessage("Error. Please re-install " + plan_.productName + "\n\nThe encoder program " +
                     Quoted(encoderPath_) + " cannot be started: " + error + ".");
  message.kind = JobMessage::Kind::CannotStart;
  return message;
}

bool Job::CheckInputsAtStart() {
  for (std::size_t row = 0; row < plan_.inputs.size(); ++row) {
    JobInput& input = plan_.inputs[row];
    const double added = input.lengthSeconds;
    const std::string problem = InputProblemAtStart(input, plan_.probeLength);
    if (input.lengthSeconds != added)
      log_.Note("Input " + std::to_string(row) + " changed since it was added; probed again: " +
                std::to_string(input.lengthSeconds) + " s");
    if (problem.empty()) continue;
    SetRowStatus(static_cast<int>(row), "Failed");
    const std::string text = "The input " + Quoted(input.path) + " " + problem;
    EndJob(FailureMessage(text), jsStopped, "failed: " + text);
    return false;
  }
  return true;
}

std::string Job::PlaceKeptJoin(const RunEnd& end, bool sameFileAsAtStart, std::string& problem) {
  const std::string kept = encoder::KeptOutputOf(end.reason);
  if (!end.started || !WIFEXITED(end.waitStatus) ||
      WEXITSTATUS(end.waitStatus) != encoder::kExitNameTaken || kept.empty() ||
      ExtractFilePath(kept) != ExtractFilePath(outputName_) || !FileExists(kept))
    return {};
  // The file there now is the one the user agreed to replace at Start (overwrite, or
  // "Ask me." answered Yes), or one that came while the job ran: that one is replaced
  // only when the user says so now; otherwise both are kept.
  bool replace = sameFileAsAtStart && !plan_.renameExisting;
  if (!sameFileAsAtStart && !plan_.renameExisting && plan_.askReplaceAppeared)
    replace = plan_.askReplaceAppeared(outputName_);
  const PlacedOutput placed =
      PlaceKeptOutput(kept, outputName_, plan_.output, plan_.outputExtension, replace);
  problem = placed.problem;
  if (placed.path.empty()) {
    DeleteIfExists(kept);
    return {};
  }
  log_.Note("A file named " + Quoted(outputName_) + " appeared while the joining ran; the " +
            "joined file is " + Quoted(placed.path) + (replace ? ", replacing it." : "."));
  return placed.path;
}

void Job::SetRowStatus(int row, const char* status) {
  emit rowStatusChanged(row, status);
}

void Job::RemoveJobFiles() {
  // The folder is the job's own: whatever the encoder left there (a file it did not
  // finish) goes with it.
  jobFolder_.Remove();
}

void Job::ReportEnd(JobOutcome::Result result, const QString& detail) {
  emit ended({result, Q(outputName_), detail});
}

void Job::EndJob(JobMessage message, int state, const std::string& result) {
  timerTime_->stop();
  RemoveJobFiles();
  log_.Result(result);
  ReportEnd(JobOutcome::Result::Failed, message.text.section("\n\n", 0, 0));
  emit told(message);
  emit viewChanged(false);
  state_ = state;
}

// ---- the conversion pass ----

void Job::RunConversionPass() {
  emit titleChanged("Prepare (Converting):");
  emit fileChanged(QString(), true);
  emit clockChanged(QString(), QString());
  ShowProgress(0, 0);
  emit viewChanged(true);
  state_ = jsRunning;
  double done = 0;
  double total = 0;
  elapsedSeconds_ = 0;
  remainingSeconds_ = 0;
  timerTime_->start();

  const int rows = static_cast<int>(plan_.inputs.size());

  std::string problem;
  std::string tempFolder = PrepareTempFolder(plan_.tempDir, plan_.fallbackTempFolder, problem);
  if (tempFolder.empty() || !jobFolder_.Make(tempFolder, problem)) {
    // No folder for the intermediates: the job ends before any run, with the reason.
    EndJob(FailureMessage(problem), jsStopped, "failed: " + problem);
    return;
  }
  log_.Note("Intermediate files: " + jobFolder_.Path());
  // The output never takes the place of an input, nor of the job's own files; told
  // before anything runs.
  std::vector<std::string> inputs;
  for (const JobInput& input : plan_.inputs) inputs.push_back(input.path);
  if (const std::string unsafe = OutputProblem(inputs, plan_.output, tempFolder); !unsafe.empty()) {
    EndJob(FailureMessage(unsafe), jsStopped, "failed: " + unsafe);
    return;
  }

  // Every input is still a plain file that can be read, and one changed since it was
  // added has been probed again, before the first run.
  if (!CheckInputsAtStart()) return;
  for (const JobInput& input : plan_.inputs) total += PlayTime(input);

  for (int row = 0; row < rows; ++row) {
    QCoreApplication::processEvents();
    double position = 0;
    const JobInput& input = plan_.inputs[static_cast<std::size_t>(row)];
    SetRowStatus(row, "Converting");
    emit fileChanged(Q(ExtractFileName(input.path)), true);
    const std::string intermediate = IntermediatePath(jobFolder_.Path(), row);
    const std::string line =
        ConversionCommandLine(input.path, intermediate, plan_.frameSize, plan_.frameRate);
    const double playTime = PlayTime(input);
    const auto step = [&](const std::string& figure) {
      if (const auto value = ParseFigure(figure)) position = *value;
      ShowProgress(Percentage(position, playTime),
                   ConversionTotalPercentage(done, position, total));
      // A damaged file can decode without end; its intermediate is bounded by its length.
      if (playTime > 0 && position > playTime * kRunawayFactor + kRunawaySeconds)
        AbortEncoder("the file goes on past its length of " + TimeSeconds(playTime) + " (at " +
                     TimeSeconds(position) + "), so it is damaged");
    };

    // An input that went away (or cannot be read, or is no plain file any more) since it
    // was added is told as such, before its run, whatever the encoder would have said.
    if (state_ != jsStopped && !CannotAddReason(input.path).empty()) {
      const std::string reason = "the file " + CannotAddReason(input.path);
      SetRowStatus(row, "Failed");
      EndJob(FailureMessage("The conversion of " + Quoted(input.path) + " has failed: " + reason),
             jsStopped, "failed: the conversion of " + Quoted(input.path) + ": " + reason);
      return;
    }

    // A Stop that came while the row was being set up ends the pass before its run
    // starts: the user need not wait for a whole conversion that is thrown away.
    RunEnd end;
    if (state_ != jsStopped) end = RunEncoder(line, step);

    if (state_ == jsStopped) {
      timerTime_->stop();
      SetRowStatus(row, "Stop");
      RemoveJobFiles();
      log_.Result("the conversion was cancelled");
      ReportEnd(JobOutcome::Result::Cancelled);
      emit told({JobMessage::Kind::Information, "The Coversion is canceled.", "Cancel", {}});
      emit viewChanged(false);
      return;
    }
    if (!end.started) {
      SetRowStatus(row, "Failed");
      EndJob(CannotStartMessage(end.startError), jsStopped,
             "failed: the encoder program cannot be started: " + end.startError);
      return;
    }
    std::string reason;
    if (!end.Succeeded())
      reason = FailureReason(end);
    else if (!NonEmptyFile(intermediate))
      reason = "the encoder program wrote no file " + Quoted(intermediate);
    else if (const auto written = WrittenSeconds(end.reason))
      reason = ShortfallProblem(playTime, *written);
    if (!reason.empty()) {
      SetRowStatus(row, "Failed");
      EndJob(FailureMessage("The conversion of " + Quoted(input.path) + " has failed: " + reason),
             jsStopped, "failed: the conversion of " + Quoted(input.path) + ": " + reason);
      return;
    }

    done += playTime;
    SetRowStatus(row, "Waiting for joining");
    if (row != rows - 1) ShowProgress(0, std::nullopt);
    TerminateEncoder();
  }
}

// ---- the joining pass ----

void Job::RunJoiningPass(const std::string& options) {
  emit titleChanged("Final Step: Joining all files...");
  emit fileChanged(QString(), false);
  emit viewChanged(true);
  state_ = jsRunning;
  double total = 0;

  const int rows = static_cast<int>(plan_.inputs.size());
  std::vector<std::string> intermediates;
  for (int row = 0; row < rows; ++row) {
    QCoreApplication::processEvents();
    SetRowStatus(row, "Joining");
    total += PlayTime(plan_.inputs[static_cast<std::size_t>(row)]);
    intermediates.push_back(IntermediatePath(jobFolder_.Path(), row));
  }

  std::string output = plan_.output;
  if (FileExists(output) && plan_.renameExisting)
    output = FreeRenamedOutput(output, plan_.outputExtension);
  outputName_ = output;
  const std::string line = JoiningCommandLine(intermediates, output, options);

  double position = 0;
  const auto step = [&](const std::string& figure) {
    if (const auto value = ParseFigure(figure); value && *value > position) position = *value;
    ShowProgress(Percentage(position, total), JoiningTotalPercentage(position, total));
  };
  const auto setAllRows = [&](const char* status, bool letEventsRun) {
    for (int row = 0; row < rows; ++row) {
      if (letEventsRun) QCoreApplication::processEvents();
      SetRowStatus(row, status);
    }
  };

  const std::string partial = encoder::PartialOutputPath(output);
  FileMark before = MarkOf(output);
  const FileMark partialBefore = MarkOf(partial);
  // A Stop during the row loop above ends the job before the run starts.
  RunEnd end;
  if (state_ != jsStopped) end = RunEncoder(line, step);
  // The encoder never replaces a file: when the output's name was taken while it ran, it
  // kept the joined file aside, and the job puts it in place as the user's choice says.
  std::string placingProblem;
  std::string appearedNote;
  const std::string asked = output;
  const bool sameAsStart = before.exists && !Written(before, MarkOf(output));
  if (const std::string placed = PlaceKeptJoin(end, sameAsStart, placingProblem); !placed.empty()) {
    if (placed != output) {
      before = FileMark{};
      appearedNote = "\n\nA file named " + Quoted(asked) +
                     " appeared while the joining ran. It is kept, and the joined video is " +
                     Quoted(placed) + ".";
    }
    output = placed;
    outputName_ = placed;
    end.waitStatus = 0;
  } else if (!placingProblem.empty()) {
    end.stopReason = placingProblem;
  }
  // A join that did not finish leaves no file of its own behind: not the unfinished file
  // a killed encoder leaves under its partial name, and not a file it made under the
  // output's name where there was none. A file that was there before the join belongs to
  // the user and stays.
  const auto removeUnfinishedOutput = [&] {
    if (Written(partialBefore, MarkOf(partial))) DeleteIfExists(partial);
    if (!before.exists && MarkOf(output).exists) DeleteIfExists(output);
  };

  // The run may have finished, and given the output its name, before a Stop reached it:
  // then the old file is replaced already and the joined one is whole, so the job is
  // told as done, not as cancelled; only the completion actions are left out.
  const bool finishedBeforeStop = state_ == jsStopped && end.Succeeded() &&
                                  Written(before, MarkOf(output)) && MarkOf(output).size > 0;
  if (finishedBeforeStop) {
    log_.Note("The joining had finished before the Stop reached it.");
    state_ = jsRunning;
  }
  if (state_ == jsStopped) {
    timerTime_->stop();
    setAllRows("Stop", false);
    RemoveJobFiles();
    removeUnfinishedOutput();
    log_.Result("the joining was cancelled");
    ReportEnd(JobOutcome::Result::Cancelled);
    emit told({JobMessage::Kind::Information, "The Joining is canceled.", "Cancel", {}});
    emit viewChanged(false);
    state_ = jsIdle;
    return;
  }
  if (!end.started) {
    setAllRows("Failed", false);
    EndJob(CannotStartMessage(end.startError), jsIdle,
           "failed: the encoder program cannot be started: " + end.startError);
    return;
  }
  std::string reason;
  const FileMark after = MarkOf(output);
  if (!end.Succeeded())
    reason = FailureReason(end);
  else if (!Written(before, after) || after.size == 0)
    reason = "the encoder program ended without writing the output file";
  if (!reason.empty()) {
    // No completion action (turning off, exiting) may hide a failure. What the run
    // made is no complete video: it goes, and the user's own file stays.
    setAllRows("Failed", false);
    removeUnfinishedOutput();
    EndJob(FailureMessage("The joining into " + Quoted(output) + " has failed: " + reason), jsIdle,
           "failed: the joining into " + Quoted(output) + ": " + reason);
    return;
  }

  ShowProgress(100, 100);
  timerTime_->stop();
  // The full bar leaves nothing to estimate, whenever the clock last ticked.
  remainingSeconds_ = 0;
  emit clockChanged(Q(FormatTimeText(elapsedSeconds_)), Q(FormatTimeText(0)));
  setAllRows("Complete", true);
  RemoveJobFiles();
  log_.Result("completed: " + output);
  ReportEnd(JobOutcome::Result::Completed);

  if (plan_.turnOff && !finishedBeforeStop) {
    emit turnOffRequested();
    emit closeRequested();
    return;
  }
  if (plan_.exitProgram && !finishedBeforeStop) {
    emit closeRequested();
    return;
  }
  emit told({JobMessage::Kind::Information,
             "The joining is completed successfully." + Q(appearedNote),
             "Complete",
             {}});
  if (plan_.openFolder) emit openFolderRequested(Q(ExtractFilePath(plan_.output)));
  state_ = jsIdle;
  emit viewChanged(false);
}

}  // namespace vuvide
