/*
 * Writes one job's log file. Open creates a new, uniquely named file and prunes old ones;
 * RunStarted, Output and RunEnded frame each encoder run; Result closes the file, and every writer
 * returns quietly when none is open. Output writes encoder bytes directly until the job-wide head
 * budget is used, then keeps only a sliding tail per run, which RunEnded flushes after a count of
 * the dropped bytes. Note ends any unfinished output line first.
 */
#include "engine/JobLog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <vector>

#include "core/PathRoutines.h"

namespace vuvide {
namespace fs = std::filesystem;
namespace {

std::string TimeText(const char* format, bool milliseconds) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::ostringstream text;
  text << std::put_time(&local, format);
  std::string result = text.str();
  if (milliseconds) {
    // Milliseconds within the second: 1234567 ms since the epoch gives 567, appended as "-567".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    char tail[8];
    std::snprintf(tail, sizeof tail, "-%03d", static_cast<int>(ms));
    result += tail;
  }
  return result;
}

// Creates the file only if no file of that name exists yet.
bool CreateNew(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool IsJobLogName(const std::string& name) {
  // Longer than 8 characters, since "job-" and ".log" alone make 8.
  return name.size() > 8 && name.rfind("job-", 0) == 0 &&
         name.compare(name.size() - 4, 4, ".log") == 0;
}

void PruneJobLogs(const std::string& folder, int keep) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (IsJobLogName(name) && it->is_regular_file(typeError)) names.push_back(name);
  }
  // The names carry their creation time, so the lexicographic order puts the oldest logs first.
  std::sort(names.begin(), names.end());
  // Removes the first size minus keep names: with 23 logs and keep 20, i runs 0 to 2.
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < names.size(); ++i) {
    std::error_code ignored;  // a log that cannot go is tried again after the next job
    fs::remove(fs::path(folder) / names[i], ignored);
  }
}

std::string DescribeWaitStatus(int waitStatus) {
  if (waitStatus < 0) return "unknown (the process was reaped elsewhere)";
  if (WIFEXITED(waitStatus)) return "exit code " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) +
           (name ? std::string(" (") + name + ")" : "");
  }
  return "status " + std::to_string(waitStatus);
}

bool JobLog::Open(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  const std::string base = AddTrailingBackslash(folder) + "job-" + TimeText("%Y%m%d-%H%M%S", true);
  std::string path = base + ".log";
  // On a name clash (EEXIST), "-2", "-3" and so on are tried up to "-1000"; any other error gives
  // up.
  for (int n = 2; !CreateNew(path); ++n) {
    if (errno != EEXIST || n > 1000) return false;
    path = base + "-" + std::to_string(n) + ".log";
  }
  out_.open(path, std::ios::binary | std::ios::app);
  if (!out_) return false;
  path_ = path;
  // Pruning comes after the new file exists, so it counts among the kept logs.
  PruneJobLogs(folder, kKeptLogs);
  out_ << "Job started " << TimeText("%Y-%m-%d %H:%M:%S", false) << "\n";
  out_.flush();
  return true;
}

void JobLog::Note(const std::string& text) {
  if (!IsOpen()) return;
  if (lineOpen_) out_ << "\n";
  lineOpen_ = false;
  out_ << text << "\n";
  out_.flush();
}

void JobLog::RunStarted(const std::string& program, const std::string& commandLine) {
  if (!IsOpen()) return;
  ++runs_;
  runStart_ = std::chrono::steady_clock::now();
  Note("");
  Note("Run " + std::to_string(runs_) + " at " + TimeText("%H:%M:%S", false) + ": " + program);
  Note("Command line:" + commandLine);
  Note("Output:");
}

void JobLog::Output(std::string_view bytes) {
  if (!IsOpen() || bytes.empty()) return;
  const std::size_t room = outputWritten_ < kOutputHead ? kOutputHead - outputWritten_ : 0;
  // A direct write happens only when this run has no pending tail and the whole chunk fits the
  // remaining head. A chunk that would cross the limit goes entirely to the tail.
  if (tail_.empty() && leftOut_ == 0 && bytes.size() <= room) {
    WriteOutput(bytes);
    return;
  }
  tail_.append(bytes);
  // Example: with the 512 KiB limit, 600 KiB buffered drops its first 88 KiB and adds them to
  // leftOut_.
  if (tail_.size() > kOutputTail) {
    leftOut_ += tail_.size() - kOutputTail;
    tail_.erase(0, tail_.size() - kOutputTail);
  }
}

void JobLog::WriteOutput(std::string_view bytes) {
  if (bytes.empty()) return;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  outputWritten_ += bytes.size();
  // Remembers whether the output stopped mid-line, so that the next Note starts on a new line.
  lineOpen_ = bytes.back() != '\n';
}

void JobLog::FlushTail() {
  if (leftOut_ > 0)
    Note("[... " + std::to_string(leftOut_) + " bytes of the encoder's output left out ...]");
  // The flushed tail also counts in outputWritten_; clearing tail_ and leftOut_ lets the next run
  // write directly again if head room remains.
  WriteOutput(tail_);
  tail_.clear();
  leftOut_ = 0;
}

void JobLog::RunEnded(const std::string& status) {
  if (!IsOpen()) return;
  FlushTail();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1f s", seconds);
  Note("Run " + std::to_string(runs_) + " ended: " + status + ", after " + duration);
}

void JobLog::Result(const std::string& text) {
  if (!IsOpen()) return;
  Note("");
  Note("Result at " + TimeText("%H:%M:%S", false) + ": " + text);
  // After closing, IsOpen makes every later call do nothing.
  out_.close();
}

}  // namespace vuvide
