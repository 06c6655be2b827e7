#include "engine/InputChecks.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "engine/JobPlan.h"
#include "tasks/SkippedFiles.h"

namespace vuvide {
namespace {

// A conversion may be this much shorter than its probe (rounding, a last picture's
// length, a header that counts a little more than the streams hold).
constexpr double kShortfallSeconds = 1.0;
constexpr double kShortfallShare = 0.05;

std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", value);
  return text;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {static_cast<long long>(status.st_size),
          static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

std::string InputProblemAtStart(JobInput& input, const LengthProbe& probe) {
  // Opened without waiting: the same test as when the file was added.
  if (std::string reason = CannotAddReason(input.path); !reason.empty()) return reason;
  if (input.stamp == FileStamp{} || StampOf(input.path) == input.stamp || !probe) return {};
  try {
    const double now = probe(input.path);
    if (now > input.lengthSeconds) input.lengthSeconds = now;
  } catch (const std::exception& failure) {
    return std::string("changed since it was added and is no video now: ") + failure.what();
  }
  return {};
}

std::optional<double> WrittenSeconds(std::string_view lastLine) {
  if (lastLine.substr(0, 6) != "Wrote ") return std::nullopt;
  const auto colon = lastLine.rfind("\": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string rest(lastLine.substr(colon + 3));
  double seconds = 0;
  char unit[3] = {};
  if (std::sscanf(rest.c_str(), "%lf %2s", &seconds, unit) != 2 || std::string(unit) != "s,")
    return std::nullopt;
  return seconds;
}

std::string ShortfallProblem(double probed, double written) {
  const double shortfall = probed - written;
  if (probed <= 0 || shortfall <= kShortfallSeconds || shortfall <= probed * kShortfallShare)
    return {};
  return "only " + Seconds(written) + " of it could be read, but it was " + Seconds(probed) +
         " long when it was added (the file may have been cut or damaged since)";
}

}  // namespace vuvide
