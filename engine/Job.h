#pragma once
// A job: the conversion pass (every input to an intermediate file) and the joining pass
// (all intermediates into the output), run one encoder run at a time through an
// EncoderRunner. It needs no window: it reports what happens through its signals (the
// pass and file, the bars, the clock, the rows' statuses, the messages and the completion
// actions), and the main window shows them. Run() returns when the job has ended; while
// it runs, the event loop keeps going, so Stop() and the clock are handled at once.
//
// Every run's exit status is read. A run that fails (cannot start, ends with a non-zero
// exit or a signal, or leaves no usable file) ends the job on its failure path, naming
// what failed and why, with the path of the job's log.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "engine/EncoderRunner.h"
#include "engine/JobFolder.h"
#include "engine/JobLog.h"
#include "engine/JobPlan.h"

class QTimer;

namespace vuvide {

// The job state shared by the passes and the Start and Stop buttons.
enum JobStateValue : int { jsIdle = 0, jsRunning = 1, jsStopped = 2 };

// A message for the user, shown in a message box that the job waits for.
struct JobMessage {
  enum class Kind {
    Information,  // information icon, OK
    CannotStart,  // the encoder could not be started: no icon, OK
    Failure,      // error icon, OK, and a button that opens the job's log
  };
  Kind kind = Kind::Information;
  QString text;
  QString caption;
  QString logPath;  // the job's log; empty when none could be written
};

// How a job ended, for telling a user who is elsewhere.
struct JobOutcome {
  enum class Result { Completed, Failed, Cancelled };
  Result result = Result::Completed;
  QString output;  // the output file; the new name when an existing one was kept
  QString detail;  // a failure's first paragraph: what failed and why
};

// How one encoder run ended.
struct RunEnd {
  bool started = false;
  std::string startError;  // why it could not be started
  int waitStatus = -1;     // as waitpid gives it
  std::string reason;      // the encoder's last line that is no progress line
  int silentMs = 0;        // ended by the watchdog after writing nothing for this long
  std::string stopReason;  // why the job ended the run itself (the watchdog, a bound)
  bool Succeeded() const;
};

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

  // ---- one encoder run, with the progress reading ----
  using ProgressStep = std::function<void(const std::string& figure)>;
  void SetEncoderPath(const std::string& path) { encoderPath_ = path; }
  // Starts the encoder with the command line, calls step with the figure text of each
  // chunk from the 21st on, and returns once the run has ended. An error inside step is
  // logged and ignored for that chunk.
  RunEnd RunEncoder(const std::string& commandLine, const ProgressStep& step);
  // Kills the encoder of the running run; nothing once it has ended.
  void TerminateEncoder();
  // Ends the running run as a failure with this reason (a run past its bounds).
  void AbortEncoder(const std::string& reason);
  const std::string& PositionText() const { return positionText_; }

  // ---- bars and clock ----
  // Sets each bar that has a value (limited to 0..100) and reports both.
  void ShowProgress(std::optional<int> current, std::optional<int> total);
  // The clock's tick: one second more, and the remaining time from the total bar.
  void timerTimeTimer();
  int ElapsedSeconds() const { return elapsedSeconds_; }
  int RemainingSeconds() const { return remainingSeconds_; }
  bool ClockRunning() const;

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
  void RunConversionPass();
  void RunJoiningPass(const std::string& options);
  // Ends a pass that cannot go on: the clock stops, the rows get their statuses, the
  // job's files go, the message is shown and the setup view returns.
  void EndJob(JobMessage message, int state, const std::string& result);
  void SetRowStatus(int row, const char* status);
  void ReportEnd(JobOutcome::Result result, const QString& detail = {});
  void RemoveJobFiles();
  // Checks every input before the first run; false when the job has ended on one.
  bool CheckInputsAtStart();
  // The join's file when the encoder kept it aside because the output's name was taken
  // during the run: put in place as the plan says; the name it has now, or empty with the
  // reason in problem.
  std::string PlaceKeptJoin(const RunEnd& end, bool sameFileAsAtStart, std::string& problem);
  // A failure told with the path of the job's log (when there is one).
  JobMessage FailureMessage(const std::string& text) const;
  JobMessage CannotStartMessage(const std::string& error) const;

  EncoderRunner& runner_;
  QTimer* timerTime_ = nullptr;
  JobPlan plan_;
  JobLog log_;
  std::string encoderPath_;
  JobFolder jobFolder_;     // the job's own folder inside the temp folder
  std::string outputName_;  // where the join writes: the output, or its new name
  std::string positionText_;
  std::string abortReason_;  // set by AbortEncoder for the running run
  int state_ = jsIdle;
  bool inProgress_ = false;
  int currentBar_ = 0;
  int totalBar_ = 0;
  int elapsedSeconds_ = 0;
  int remainingSeconds_ = 0;
};

}  // namespace vuvide

Q_DECLARE_METATYPE(vuvide::JobMessage)
Q_DECLARE_METATYPE(vuvide::JobOutcome)
