#pragma once
// Where asapi.dll keeps an output while it is being written, when the file system gives
// it no unnamed file (O_TMPFILE): a short hidden name beside the output,
// "<folder>/.asapi-<16 hex digits>.part", the digits a hash of the output's file name. It
// is short so that an output name at the file system's limit still has a partial name.
// The encoder removes that file on every failure and on SIGTERM, SIGINT and SIGHUP; after
// a SIGKILL it stays, and whoever killed the encoder removes it by this same rule.
// Header only, without FFmpeg, so that the job engine can include it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vuvide::encoder {

inline constexpr std::string_view kPartialPrefix = ".asapi-";
inline constexpr std::string_view kPartialSuffix = ".part";
inline constexpr std::size_t kPartialHashDigits = 16;

inline std::string PartialOutputPath(std::string_view output) {
  const auto slash = output.find_last_of('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : output.substr(0, slash + 1);
  const std::string_view name = output.substr(folder.size());
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char digits[kPartialHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(folder) + std::string(kPartialPrefix) + digits + std::string(kPartialSuffix);
}

// A finished output is never put in place of another file. When a file of the output's name
// appeared during the run, asapi.dll ends with this exit status and a last line that says
// where the finished output is kept instead (KeptOutputReason), for its caller to decide.
inline constexpr int kExitNameTaken = 4;
inline constexpr std::string_view kKeptAs = "; the finished output is kept as \"";

inline std::string KeptOutputReason(std::string_view output, std::string_view kept) {
  return "Cannot name \"" + std::string(output) +
         "\": a file of that name appeared during the run" + std::string(kKeptAs) +
         std::string(kept) + "\"";
}

// The kept file that a KeptOutputReason line names; empty for any other line.
inline std::string KeptOutputOf(std::string_view reason) {
  const auto start = reason.find(kKeptAs);
  if (start == std::string_view::npos || reason.size() < start + kKeptAs.size() + 1 ||
      reason.back() != '"')
    return {};
  const auto from = start + kKeptAs.size();
  return std::string(reason.substr(from, reason.size() - 1 - from));
}

// Moves from to to unless to exists: in one step where the file system can, otherwise by
// a link and an unlink. Fails (-1) with EEXIST in errno when to is taken.
inline int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

// True for a file name that PartialOutputPath gives.
inline bool IsPartialOutputName(std::string_view name) {
  if (name.size() != kPartialPrefix.size() + kPartialHashDigits + kPartialSuffix.size() ||
      name.substr(0, kPartialPrefix.size()) != kPartialPrefix ||
      name.substr(name.size() - kPartialSuffix.size()) != kPartialSuffix)
    return false;
  for (const char c : name.substr(kPartialPrefix.size(), kPartialHashDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace vuvide::encoder
