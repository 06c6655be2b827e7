#include "encoder/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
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

// Gives the unnamed file fd the name `name`; fails with EEXIST when the name is taken (a
// link never replaces).
int LinkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return -1;
  return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
}

// A hidden name beside path that is this run's alone: the partial name with the process
// id and a count.
std::string KeptName(const std::string& partial, int attempt) {
  return partial.substr(0, partial.size() - kPartialSuffix.size()) + "-" +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".done";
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

  // The partial name is shared by every run writing this output: a file under it that
  // nobody holds was left by a killed run and is taken over; one that is held belongs to
  // a run still going.
  fd_ = open(partial_.c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) OutputFailure(path_, std::strerror(errno));
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
    OutputFailure(path_, "another run is writing it at the moment");
  }
  named_ = true;
  SetPartial(partial_);
  if (ftruncate(fd_, 0) != 0) {
    const int error = errno;
    Discard();
    OutputFailure(path_, std::strerror(error));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Commit() {
  const int placed = named_ ? RenameNoReplace(partial_, path_) : LinkUnnamed(fd_, path_);
  if (placed != 0 && errno != EEXIST) {
    const int error = errno;
    Discard();
    OutputFailure(path_, std::strerror(error));
  }
  if (placed != 0) Keep();
  ClearPartial();
  committed_ = true;
  close(fd_);
  fd_ = -1;
}

void OutputFile::Keep() {
  // A file of the output's name appeared while this run wrote: it stays, and the finished
  // output goes under a name of this run's own, told in the reason.
  for (int attempt = 1;; ++attempt) {
    const std::string kept = KeptName(partial_, attempt);
    const int done = named_ ? RenameNoReplace(partial_, kept) : LinkUnnamed(fd_, kept);
    if (done == 0) {
      ClearPartial();
      committed_ = true;
      close(fd_);
      fd_ = -1;
      throw Failure(kExitNameTaken, KeptOutputReason(path_, kept));
    }
    if (errno != EEXIST || attempt >= 100) {
      const int error = errno;
      Discard();
      OutputFailure(path_, std::strerror(error));
    }
  }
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
