#pragma once
// The log of one job: a plain text file in the user's log folder with the time, every
// command line exactly as it was run, the encoder's output, each run's exit status and
// duration, and the result. Only the newest logs are kept. A log stays bounded: past
// kOutputHead bytes of encoder output in a job, each run keeps only its last kOutputTail
// bytes, after a line that says how much was left out (a damaged input can make an
// encoder write without end).
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

namespace vuvide {

class JobLog {
 public:
  // Logs kept in the folder, the new one included.
  static constexpr int kKeptLogs = 20;
  static constexpr std::size_t kOutputHead = 4u << 20;
  static constexpr std::size_t kOutputTail = 512u << 10;

  // Starts a new log in folder (made when missing) and removes the oldest logs beyond
  // kKeptLogs. False when no log can be written there; the job goes on without one.
  bool Open(const std::string& folder);
  bool IsOpen() const { return out_.is_open(); }
  // The log file's full path; empty when none is open.
  const std::string& Path() const { return path_; }

  // A line of the job's own.
  void Note(const std::string& text);
  // A run begins: the program and the command line as given to it.
  void RunStarted(const std::string& program, const std::string& commandLine);
  // What the encoder wrote, as it came.
  void Output(std::string_view bytes);
  // The run has ended; status describes how.
  void RunEnded(const std::string& status);
  // The job's end.
  void Result(const std::string& text);

 private:
  std::ofstream out_;
  std::string path_;
  int runs_ = 0;
  void WriteOutput(std::string_view bytes);
  void FlushTail();

  bool lineOpen_ = false;          // the output so far does not end in a line end
  std::size_t outputWritten_ = 0;  // the job's encoder output written so far
  std::string tail_;               // the running run's last output, past the head
  std::size_t leftOut_ = 0;        // the running run's output that is not kept
  std::chrono::steady_clock::time_point runStart_;
};

// Log names sort by the time they were made: "job-YYYYMMDD-HHMMSS-mmm.log", with "-N"
// before the extension when two jobs start within the same millisecond.
bool IsJobLogName(const std::string& name);
// Removes the oldest logs of folder beyond keep; other files are left alone.
void PruneJobLogs(const std::string& folder, int keep);

// How a run ended, as waitpid's status tells it: "exit code 0", "killed by signal 9
// (Killed)".
std::string DescribeWaitStatus(int waitStatus);

}  // namespace vuvide
