#include "engine/Job.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/PartialOutput.h"
#include "core/PathRoutines.h"
#include "engine/CopyJob.h"
#include "engine/EncoderWarnings.h"
#include "engine/InputChecks.h"
#include "engine/JobClock.h"
#include "engine/JobCommands.h"
#include "engine/OutputPlacing.h"
#include "engine/OutputSafety.h"
#include "engine/Progress.h"
#include "tasks/SkippedFiles.h"

namespace vuvide {
namespace fs = std::filesystem;
namespace {

// How much of the total bar the conversion pass takes.
int ConversionShareOf(const JobPlan& plan) {
  return plan.conversionVideo.empty() ? kConversionShare : kEncodeOnceConversionShare;
}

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

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// The endings: what each writes to the rows and the log, and how it is told.
struct EndingRule {
  JobOutcome::Result result;
  const char* rowStatus;
  const char* logResult;  // a failure gives its own
  bool done;              // the output is whole: full bars, completion actions
};

constexpr EndingRule kEndings[] = {
    {JobOutcome::Result::Completed, "Complete", "completed: ", true},
    {JobOutcome::Result::CompletedWithWarnings, "Complete", "completed with warnings: ", true},
    {JobOutcome::Result::Cancelled, "Stop", nullptr, false},
    {JobOutcome::Result::Failed, "Failed", nullptr, false},
};

const EndingRule& RuleOf(JobOutcome::Result result) {
  for (const EndingRule& rule : kEndings)
    if (rule.result == result) return rule;
  return kEndings[3];
}

}  // namespace

Job::Job(EncoderRunner& runner, QObject* parent) : QObject(parent), runner_(runner) {
  qRegisterMetaType<JobMessage>();
  qRegisterMetaType<JobOutcome>();
  clock_ = new JobClock(this);
  connect(clock_, &JobClock::barsChanged, this, &Job::progressChanged);
  connect(clock_, &JobClock::clockChanged, this, &Job::clockChanged);
}

Job::~Job() {
  runner_.Terminate();
  RemoveJobFiles();
}

// ---- the job ----

void Job::Run(const JobPlan& plan) {
  if (inProgress_) return;
  inProgress_ = true;
  plan_ = plan;
  outputName_ = plan.output;
  appearedNote_.clear();
  run_.SetSilenceLimit(plan.silenceLimitMs);
  warnings_.clear();
  droppedWarnings_ = 0;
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
      job.clock_->Stop();
      job.RemoveJobFiles();
      job.log_.Result("ended by an unexpected failure");
      job.lastOutcome_ = {JobOutcome::Result::Failed,
                          Q(job.outputName_),
                          "An unexpected failure ended the job.",
                          {},
                          Q(job.log_.Path())};
      emit job.viewChanged(false);
      job.state_ = jsIdle;
      job.inProgress_ = false;
    }
  } unwind{*this};

  try {
    if (plan_.copy) {
      RunCopyJob();
    } else {
      RunConversionPass();
      if (state_ != jsStopped) RunJoiningPass(plan_.joinOptions());
    }
  } catch (const std::exception& failure) {
    // The joining options cannot be had (the profile changed or went away during the
    // conversions, say): a failure of the job like any other, with its reason and log.
    runner_.Terminate();
    const std::string reason = failure.what();
    Fail(Pass::Joining, kAllRows,
         "The joining into " + Quoted(outputName_) + " has failed: " + reason, "failed: " + reason);
  }
  unwind.done = true;
  inProgress_ = false;
}

void Job::Stop(const std::string& why) {
  if (state_ != jsRunning) return;
  state_ = jsStopped;
  log_.Note(why);
  run_.Terminate();
}

RunEnd Job::RunEncoder(const std::string& commandLine, const EncoderRun::ProgressStep& step) {
  RunEnd end = run_.Run(plan_.encoderPath, commandLine, step);
  for (std::string& warning : end.warnings) {
    if (warnings_.size() < kMaxWarnings)
      warnings_.push_back(std::move(warning));
    else
      ++droppedWarnings_;
  }
  droppedWarnings_ += end.droppedWarnings;
  return end;
}

// ---- messages ----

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
                     Quoted(plan_.encoderPath) + " cannot be started: " + error + ".");
  message.kind = JobMessage::Kind::CannotStart;
  return message;
}

JobMessage Job::DoneMessage() const {
  JobMessage message{JobMessage::Kind::Information,
                     "The joining is completed successfully." + Q(appearedNote_),
                     "Complete",
                     {}};
  if (warnings_.empty()) return message;
  // The success text stays as it is; what the encoder worked around follows it.
  message.kind = JobMessage::Kind::Warnings;
  message.text += "\n\nThe encoder warned:";
  for (const std::string& warning : warnings_) message.text += Q("\n" + warning);
  if (droppedWarnings_ > 0)
    message.text += QString("\n(and %1 more warnings in the log)").arg(droppedWarnings_);
  if (!log_.Path().empty()) message.text += Q("\n\nThe job's log: " + log_.Path());
  message.logPath = Q(log_.Path());
  return message;
}

// ---- the inputs and the output's name ----

bool Job::CheckInputsAtStart() {
  for (std::size_t row = 0; row < plan_.inputs.size(); ++row) {
    JobInput& input = plan_.inputs[row];
    const double added = input.lengthSeconds;
    const std::string problem = InputProblemAtStart(input, plan_.probeLength);
    if (input.lengthSeconds != added)
      log_.Note("Input " + std::to_string(row) +
                " changed since it was added; probed again: " + SecondsText(input.lengthSeconds));
    if (problem.empty()) continue;
    const std::string text = "The input " + Quoted(input.path) + " " + problem;
    Fail(Pass::Conversion, static_cast<int>(row), text, "failed: " + text);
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

// ---- the ending ----

void Job::SetRows(int rows, const char* status, bool letEventsRun) {
  if (rows == kNoRow) return;
  if (rows != kAllRows) {
    emit rowStatusChanged(rows, status);
    return;
  }
  for (int row = 0; row < static_cast<int>(plan_.inputs.size()); ++row) {
    if (letEventsRun) QCoreApplication::processEvents();
    emit rowStatusChanged(row, status);
  }
}

void Job::RemoveJobFiles() {
  // The folder is the job's own: whatever the encoder left there (a file it did not
  // finish) goes with it.
  jobFolder_.Remove();
}

void Job::Fail(Pass pass, int rows, const std::string& text, const std::string& logResult,
               std::function<void()> removeUnfinishedOutput) {
  Ending ending;
  ending.result = JobOutcome::Result::Failed;
  ending.pass = pass;
  ending.rows = rows;
  ending.failure = FailureMessage(text);
  ending.failureLog = logResult;
  ending.removeUnfinishedOutput = std::move(removeUnfinishedOutput);
  Finish(ending);
}

void Job::Finish(const Ending& given) {
  Ending ending = given;
  if (ending.result == JobOutcome::Result::Completed && !warnings_.empty())
    ending.result = JobOutcome::Result::CompletedWithWarnings;
  const EndingRule& rule = RuleOf(ending.result);
  const bool conversion = ending.pass == Pass::Conversion;

  // The clock.
  if (rule.done)
    clock_->ShowDone();
  else
    clock_->Stop();
  // The rows.
  SetRows(ending.rows, rule.rowStatus, rule.done);
  // The files: the intermediates, and whatever the join left that is no whole video.
  RemoveJobFiles();
  if (!rule.done && ending.removeUnfinishedOutput) ending.removeUnfinishedOutput();
  // The log.
  std::string logResult;
  if (rule.logResult)
    logResult = rule.logResult + outputName_;
  else if (ending.result == JobOutcome::Result::Cancelled)
    logResult = conversion ? "the conversion was cancelled" : "the joining was cancelled";
  else
    logResult = ending.failureLog;
  log_.Result(logResult);
  for (const std::string& warning : warnings_) log_.Note("Warning: " + warning);
  if (droppedWarnings_ > 0)
    log_.Note("And " + std::to_string(droppedWarnings_) + " more warnings of the encoder.");

  // The outcome, kept and reported.
  JobMessage message = ending.failure;
  if (rule.done) message = DoneMessage();
  if (ending.result == JobOutcome::Result::Cancelled)
    message = {JobMessage::Kind::Information,
               conversion ? "The Coversion is canceled." : "The Joining is canceled.",
               "Cancel",
               {}};
  lastOutcome_ = {ending.result, Q(outputName_), {}, {}, Q(log_.Path())};
  if (ending.result == JobOutcome::Result::Failed)
    lastOutcome_.detail = message.text.section("\n\n", 0, 0);
  for (const std::string& warning : warnings_) lastOutcome_.warnings.push_back(Q(warning));
  emit ended(lastOutcome_);

  // The message, or the completion action that takes its place.
  if (rule.done && !finishedBeforeStop_) {
    if (plan_.turnOff) {
      emit turnOffRequested();
      emit closeRequested();
      return;
    }
    if (plan_.exitProgram) {
      emit closeRequested();
      return;
    }
  }
  emit told(message);
  if (rule.done && plan_.openFolder) emit openFolderRequested(Q(ExtractFilePath(plan_.output)));
  emit viewChanged(false);
  state_ = conversion ? jsStopped : jsIdle;
}

// ---- the conversion pass ----

void Job::RunConversionPass() {
  emit titleChanged("Prepare (Converting):");
  emit fileChanged(QString(), true);
  clock_->Clear();
  emit viewChanged(true);
  state_ = jsRunning;
  finishedBeforeStop_ = false;
  double done = 0;
  double total = 0;
  clock_->Start();

  const int rows = static_cast<int>(plan_.inputs.size());

  std::string problem;
  std::string tempFolder = PrepareTempFolder(plan_.tempDir, plan_.fallbackTempFolder, problem);
  if (tempFolder.empty() || !jobFolder_.Make(tempFolder, problem)) {
    // No folder for the intermediates: the job ends before any run, with the reason.
    Fail(Pass::Conversion, kNoRow, problem, "failed: " + problem);
    return;
  }
  log_.Note("Intermediate files: " + jobFolder_.Path());
  // The output never takes the place of an input, nor of the job's own files; told
  // before anything runs.
  std::vector<std::string> inputs;
  for (const JobInput& input : plan_.inputs) inputs.push_back(input.path);
  if (const std::string unsafe = OutputProblem(inputs, plan_.output, tempFolder); !unsafe.empty()) {
    Fail(Pass::Conversion, kNoRow, unsafe, "failed: " + unsafe);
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
    emit rowStatusChanged(row, "Converting");
    emit fileChanged(Q(ExtractFileName(input.path)), true);
    const std::string intermediate = IntermediatePath(jobFolder_.Path(), row);
    const std::string line = ConversionCommandLine(input.path, intermediate, plan_.frameSize,
                                                   plan_.frameRate, plan_.conversionVideo);
    const double playTime = PlayTime(input);
    const auto step = [&](const std::string& figure) {
      if (const auto value = ParseFigure(figure)) position = *value;
      clock_->SetBars(Percentage(position, playTime),
                      ConversionTotalPercentage(done, position, total, ConversionShareOf(plan_)));
      // A damaged file can decode without end; its intermediate is bounded by its length.
      if (playTime > 0 && position > playTime * kRunawayFactor + kRunawaySeconds)
        run_.Abort("the file goes on past its length of " + SecondsText(playTime) + " (at " +
                   SecondsText(position) + "), so it is damaged");
    };
    const auto failRow = [&](const std::string& reason) {
      Fail(Pass::Conversion, row,
           "The conversion of " + Quoted(input.path) + " has failed: " + reason,
           "failed: the conversion of " + Quoted(input.path) + ": " + reason);
    };

    // An input that went away (or cannot be read, or is no plain file any more) since it
    // was added is told as such, before its run, whatever the encoder would have said.
    if (state_ != jsStopped) {
      if (const std::string cannot = CannotAddReason(input.path); !cannot.empty()) {
        failRow("the file " + cannot);
        return;
      }
    }

    // A Stop that came while the row was being set up ends the pass before its run
    // starts: the user need not wait for a whole conversion that is thrown away.
    RunEnd end;
    if (state_ != jsStopped) end = RunEncoder(line, step);

    if (state_ == jsStopped) {
      Finish({JobOutcome::Result::Cancelled, Pass::Conversion, row, {}, {}, {}});
      return;
    }
    if (!end.started) {
      Ending ending;
      ending.pass = Pass::Conversion;
      ending.rows = row;
      ending.failure = CannotStartMessage(end.startError);
      ending.failureLog = "failed: the encoder program cannot be started: " + end.startError;
      Finish(ending);
      return;
    }
    if (!end.Succeeded()) {
      failRow(FailureReason(end));
      return;
    }
    if (!NonEmptyFile(intermediate)) {
      failRow("the encoder program wrote no file " + Quoted(intermediate));
      return;
    }
    if (const auto written = WrittenSeconds(end.reason)) {
      if (const std::string shortfall = ShortfallProblem(playTime, *written); !shortfall.empty()) {
        failRow(shortfall);
        return;
      }
    }

    done += playTime;
    emit rowStatusChanged(row, "Waiting for joining");
    if (row != rows - 1) clock_->SetBars(0, std::nullopt);
    run_.Terminate();
  }
}

// ---- the joining pass ----

void Job::RunJoiningPass(const std::string& options, bool copy) {
  emit titleChanged(copy ? "Joining without re-encoding:" : "Final Step: Joining all files...");
  emit fileChanged(QString(), copy);
  emit viewChanged(true);
  state_ = jsRunning;
  double total = 0;

  const int rows = static_cast<int>(plan_.inputs.size());
  std::vector<std::string> intermediates;
  std::vector<double> playTimes;
  for (int row = 0; row < rows; ++row) {
    QCoreApplication::processEvents();
    emit rowStatusChanged(row, "Joining");
    const JobInput& input = plan_.inputs[static_cast<std::size_t>(row)];
    total += PlayTime(input);
    playTimes.push_back(PlayTime(input));
    intermediates.push_back(copy ? input.path : IntermediatePath(jobFolder_.Path(), row));
  }

  std::string output = plan_.output;
  if (FileExists(output) && plan_.renameExisting)
    output = FreeRenamedOutput(output, plan_.outputExtension);
  outputName_ = output;
  const std::string line = JoiningCommandLine(intermediates, output, options);

  double position = 0;
  int shownRow = -1;
  const auto step = [&](const std::string& figure) {
    if (const auto value = ParseFigure(figure); value && *value > position) position = *value;
    if (!copy) {
      clock_->SetBars(Percentage(position, total),
                      JoiningTotalPercentage(position, total, ConversionShareOf(plan_)));
      return;
    }
    const CopyProgress progress = CopyProgressAt(position, playTimes);
    if (progress.row != shownRow) {
      shownRow = progress.row;
      emit fileChanged(Q(ExtractFileName(intermediates[static_cast<std::size_t>(shownRow)])), true);
    }
    clock_->SetBars(progress.current, progress.total);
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
  const std::string asked = output;
  const bool sameAsStart = before.exists && !Written(before, MarkOf(output));
  if (const std::string placed = PlaceKeptJoin(end, sameAsStart, placingProblem); !placed.empty()) {
    if (placed != output) {
      before = FileMark{};
      appearedNote_ = "\n\nA file named " + Quoted(asked) +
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
  const auto removeUnfinishedOutput = [=] {
    if (Written(partialBefore, MarkOf(partial))) DeleteIfExists(partial);
    if (!before.exists && MarkOf(output).exists) DeleteIfExists(output);
  };

  // The run may have finished, and given the output its name, before a Stop reached it:
  // then the old file is replaced already and the joined one is whole, so the job is
  // told as done, not as cancelled; only the completion actions are left out.
  finishedBeforeStop_ = state_ == jsStopped && end.Succeeded() && Written(before, MarkOf(output)) &&
                        MarkOf(output).size > 0;
  if (finishedBeforeStop_) {
    log_.Note("The joining had finished before the Stop reached it.");
    state_ = jsRunning;
  }
  if (state_ == jsStopped) {
    Finish(
        {JobOutcome::Result::Cancelled, Pass::Joining, kAllRows, {}, {}, removeUnfinishedOutput});
    return;
  }
  if (!end.started) {
    Ending ending;
    ending.pass = Pass::Joining;
    ending.failure = CannotStartMessage(end.startError);
    ending.failureLog = "failed: the encoder program cannot be started: " + end.startError;
    Finish(ending);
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
    Fail(Pass::Joining, kAllRows, "The joining into " + Quoted(output) + " has failed: " + reason,
         "failed: the joining into " + Quoted(output) + ": " + reason, removeUnfinishedOutput);
    return;
  }
  Finish({JobOutcome::Result::Completed, Pass::Joining, kAllRows, {}, {}, {}});
}

}  // namespace vuvide
