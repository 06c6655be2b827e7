#pragma once
// A job: the conversion pass (every input to an intermediate file) and the joining pass
// (all intermediates into the output), run one encoder run at a time through an
// EncoderRunner. It needs no window: it reports what happens through its signals (the
// pass and file, the bars, the clock, the rows' statuses, the messages and the completion
// actions), and a front end (the main window, the command line) shows them. Run()
// returns when the job has ended; while it runs, the event loop keeps going, so Stop()
// and the clock are handled at once.
//
// Every job ends through one Finish, by one of four endings: done, done with the
// encoder's warnings, stopped, failed. Each ending stops the clock, writes the rows'
// statuses, removes the job's files, writes the result to the log, keeps the outcome and
// tells it, in that order. A run that fails (cannot start, ends with a non-zero exit or a
// signal, or leaves no usable file) ends the job as failed, naming what failed and why,
// with the path of the job's log.
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "engine/EncoderRun.h"
#include "engine/EncoderRunner.h"
#include "engine/JobFolder.h"
#include "engine/JobLog.h"
#include "engine/JobOutcome.h"
#include "engine/JobPlan.h"

namespace vuvide {

class JobClock;

// The job state shared by the passes and the Start and Stop buttons.
enum JobStateValue : int { jsIdle = 0, jsRunning = 1, jsStopped = 2 };

class Job : public QObject {
  Q_OBJECT
 public:
  explicit Job(EncoderRunner& runner, QObject* parent = nullptr);
  ~Job() override;

  // Runs the whole job; returns when it has ended, whichever way. A Run() while one
  // runs does nothing.
  void Run(const JobPlan& plan);
  // Stop: only while a pass runs, the job state becomes jsStopped and the running
  // encoder is killed; the pass then takes its cancel path. why goes to the job's log.
  void Stop(const std::string& why = "Stopped by the user.");

  int State() const { return state_; }
  bool InProgress() const { return inProgress_; }
  const std::string& LogPath() const { return log_.Path(); }
  // How the last job ended; kept after Run() has returned.
  const JobOutcome& LastOutcome() const { return lastOutcome_; }

 signals:
  void viewChanged(bool jobView);  // the job view (true) or the setup view
  void titleChanged(const QString& title);
  void fileChanged(const QString& name, bool shown);
  void progressChanged(int current, int total);  // the bars' values, 0..100
  void clockChanged(const QString& elapsed, const QString& remaining);
  void rowStatusChanged(int row, const QString& status);
  void told(const vuvide::JobMessage& message);
  void turnOffRequested();
  void closeRequested();
  void openFolderRequested(const QString& folder);
  // The job has ended: comes before its message and its completion actions.
  void ended(const vuvide::JobOutcome& outcome);

 private:
  enum class Pass { Conversion, Joining };
  // Every row, or none: which rows an ending writes its status to (else the one row at
  // work in the conversion pass).
  static constexpr int kAllRows = -1;
  static constexpr int kNoRow = -2;
  // One way a job ends: the ending's kind, the pass it ends, the rows it marks, and for
  // a failure the message and the log's result line.
  struct Ending {
    JobOutcome::Result result = JobOutcome::Result::Failed;
    Pass pass = Pass::Conversion;
    int rows = kAllRows;
    JobMessage failure;
    std::string failureLog;
    // What the join left under the output's names that is no complete video.
    std::function<void()> removeUnfinishedOutput;
  };

  void RunConversionPass();
  // With copy the inputs themselves are joined, and the bars follow the input at work.
  void RunJoiningPass(const std::string& options, bool copy = false);
  // The join without re-encoding (JobCopy.cpp): the inputs compared, then one copy run.
  void RunCopyJob();
  RunEnd RunEncoder(const std::string& commandLine, const EncoderRun::ProgressStep& step);
  // The one ending of every job.
  void Finish(const Ending& ending);
  // A failure of pass at rows, told with the path of the job's log.
  void Fail(Pass pass, int rows, const std::string& text, const std::string& logResult,
            std::function<void()> removeUnfinishedOutput = {});
  void SetRows(int rows, const char* status, bool letEventsRun);
  void RemoveJobFiles();
  // Checks every input before the first run; false when the job has ended on one.
  bool CheckInputsAtStart();
  // The join's file when the encoder kept it aside because the output's name was taken
  // during the run: put in place as the plan says; the name it has now, or empty with the
  // reason in problem.
  std::string PlaceKeptJoin(const RunEnd& end, bool sameFileAsAtStart, std::string& problem);
  JobMessage FailureMessage(const std::string& text) const;
  JobMessage CannotStartMessage(const std::string& error) const;
  JobMessage DoneMessage() const;
  // Added to the success message: a file that took the output's name during the join.
  std::string appearedNote_;

  EncoderRunner& runner_;
  JobClock* clock_ = nullptr;
  JobPlan plan_;
  JobLog log_;
  EncoderRun run_{runner_, log_};
  JobFolder jobFolder_;                // the job's own folder inside the temp folder
  std::string outputName_;             // where the join writes: the output, or its new name
  std::vector<std::string> warnings_;  // the encoder's, from every run of the job
  std::size_t droppedWarnings_ = 0;
  JobOutcome lastOutcome_;
  int state_ = jsIdle;
  bool inProgress_ = false;
  // The join had finished when a Stop came: done, without the completion actions.
  bool finishedBeforeStop_ = false;
};

}  // namespace vuvide
