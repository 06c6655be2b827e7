#pragma once
// The job's progress on standard error: on a terminal one line, rewritten in place, with
// the file at work, both percentages and the clock; elsewhere (a log, a pipe) a plain
// line whenever the file or a percentage changes, never for the clock alone.
#include <cstdio>
#include <string>

namespace vuvide {

class Job;

class ProgressLine {
 public:
  ProgressLine(Job& job, std::FILE* stream, bool terminal);
  // Ends the line in place, so that what comes next starts on a line of its own.
  void Close();

 private:
  void Show(bool clockOnly);

  std::FILE* stream_;
  bool terminal_;
  bool open_ = false;
  std::string stage_;
  std::string file_;
  int current_ = 0;
  int total_ = 0;
  std::string elapsed_;
  std::string remaining_;
  std::string lastPlain_;
};

}  // namespace vuvide
