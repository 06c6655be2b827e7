#include "tasks/SkippedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/Failure.h"
#include "tasks/Utf8.h"

namespace vuvide {
namespace {

constexpr std::size_t kListedAtMost = 20;

}  // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = FirstUtf8Sequence(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ShowablePath(std::string_view path) {
  std::string shown;
  while (!path.empty()) {
    std::size_t length = FirstUtf8Sequence(path).length;
    if (length > 0) {
      shown.append(path.substr(0, length));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(path[0]));
      shown += escaped;
      length = 1;
    }
    path.remove_prefix(length);
  }
  return shown;
}

std::string CannotAddReason(const std::string& path) {
  if (!IsValidUtf8(path)) return "has a name that is not valid UTF-8.";
  // Opened without waiting: a pipe must not hold the window up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return CannotReadReason(std::error_code(errno, std::generic_category()));
  struct stat status {};
  const bool plainFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  if (!plainFile) return "is not a file.";
  return {};
}

std::string CannotReadReason(const std::error_code& error) {
  return "cannot be read: " + error.message() + ".";
}

std::string NotAVideoReason(const std::string& probeMessage) {
  return "is not a video: " + WithFullStop(probeMessage);
}

std::string SkippedFilesMessage(const std::vector<SkippedFile>& skipped) {
  std::string text = skipped.size() == 1 ? "This file was not added to the Task List:\n"
                                         : "These files were not added to the Task List:\n";
  for (std::size_t i = 0; i < skipped.size() && i < kListedAtMost; ++i)
    text += "\n\"" + ShowablePath(skipped[i].path) + "\" " + skipped[i].reason;
  if (skipped.size() > kListedAtMost)
    text += "\n... and " + std::to_string(skipped.size() - kListedAtMost) + " more.";
  return text;
}

}  // namespace vuvide
