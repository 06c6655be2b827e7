#pragma once
// The file an output is written to. It has no name while it is written: an unnamed file
// (O_TMPFILE) in the output's own folder, which simply vanishes if the run dies. Only a
// completed run gives it its name, and never in place of another file: when a file of
// that name appeared meanwhile (another program, another copy of the joiner), the
// finished output is kept under a hidden name of its own and the caller decides
// (core/PartialOutput.h). Where the file system has no unnamed files, the file is written
// under PartialOutputPath() and removed on every failure and on SIGTERM, SIGINT and SIGHUP
// (InstallCleanupHandlers).
#include <string>

namespace vuvide::encoder {

class OutputFile {
 public:
  // Opens the file for writing and reading back. Throws Failure naming `path`. With
  // `unnamed` false the partial name is used from the start (as where the file system
  // cannot do otherwise).
  explicit OutputFile(std::string path, bool unnamed = true);
  ~OutputFile();  // a file never committed is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // True when the file system gave no unnamed file and the partial name is in use.
  bool named() const { return named_; }

  // Gives the finished file the output's name when that is free. Throws Failure naming
  // `path`; Failure with kExitNameTaken and KeptOutputReason when the name was taken and
  // the file is kept under another name.
  void Commit();

 private:
  [[noreturn]] void Keep();
  void Discard();

  std::string path_;
  std::string partial_;
  int fd_ = -1;
  bool named_ = false;
  bool committed_ = false;
};

// Signal handlers that remove a partial output before the signal ends the program.
void InstallCleanupHandlers();

}  // namespace vuvide::encoder
