#pragma once
// Where asapi.dll keeps an output while it is being written, when the file system gives
// it no unnamed file (O_TMPFILE): "<folder>/.<file name>.part", beside the output. The
// encoder removes that file on every failure and on SIGTERM, SIGINT and SIGHUP; after a
// SIGKILL it stays, and whoever killed the encoder removes it by this same rule.
// Header only, without FFmpeg, so that the job engine can include it.
#include <string>
#include <string_view>

namespace vuvide::encoder {

inline std::string PartialOutputPath(std::string_view output) {
  const auto slash = output.find_last_of('/');
  if (slash == std::string_view::npos) return "." + std::string(output) + ".part";
  return std::string(output.substr(0, slash + 1)) + "." + std::string(output.substr(slash + 1)) +
         ".part";
}

}  // namespace vuvide::encoder
