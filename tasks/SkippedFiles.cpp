#include "tasks/SkippedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Failure.h"

namespace vuvide {
namespace {

constexpr std::size_t kListedAtMost = 20;

// The length of the well-formed UTF-8 sequence at the start of text; 0 when there is
// none.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ShowablePath(std::string_view path) {
  std::string shown;
  while (!path.empty()) {
    std::size_t length = SequenceLength(path);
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
