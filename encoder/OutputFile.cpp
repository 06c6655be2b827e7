#include "encoder/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/PartialOutput.h"
#include "encoder/Failure.h"

namespace vuvide::encoder {
namespace {

// The partial file a signal handler removes; empty when there is none. Written before
// the file is created and cleared after it is gone or named, so a signal at any moment
// leaves nothing behind.
char gPartial[4096];
std::atomic<bool> gPartialSet{false};

void SetPartial(const std::string& path) {
  if (path.size() >= sizeof gPartial) return;
  std::memcpy(gPartial, path.c_str(), path.size() + 1);
  gPartialSet.store(true);
}

void ClearPartial() {
  gPartialSet.store(false);
}

void RemovePartialAndDie(int signal) {
  if (gPartialSet.load()) unlink(gPartial);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

}  // namespace

OutputFile::OutputFile(std::string path, bool unnamed) : path_(std::move(path)) {
  struct stat info {};
  if (stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    OutputFailure(path_, std::strerror(EISDIR));
  partial_ = PartialOutputPath(path_);
  if (unnamed) {
    fd_ = open(FolderOf(path_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (!NoUnnamedFiles(errno)) OutputFailure(path_, std::strerror(errno));
  }

  named_ = true;
  SetPartial(partial_);
  fd_ = open(partial_.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int error = errno;
    ClearPartial();
    OutputFailure(path_, std::strerror(error));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Commit() {
  if (!named_) {
    // Link the unnamed file under the partial name, then move that over the output: a
    // file of the output's name is replaced in one step. A partial file left by a killed
    // run of the same output is ours to replace.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    SetPartial(partial_);
    unlink(partial_.c_str());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, partial_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        linkat(fd_, "", AT_FDCWD, partial_.c_str(), AT_EMPTY_PATH) != 0) {
      const int error = errno;
      ClearPartial();
      OutputFailure(path_, std::strerror(error));
    }
    named_ = true;
  }
  if (rename(partial_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    OutputFailure(path_, std::strerror(error));
  }
  ClearPartial();
  committed_ = true;
  close(fd_);
  fd_ = -1;
}

void OutputFile::Discard() {
  if (named_) {
    unlink(partial_.c_str());
    ClearPartial();
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void InstallCleanupHandlers() {
  struct sigaction action {};
  action.sa_handler = RemovePartialAndDie;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace vuvide::encoder
