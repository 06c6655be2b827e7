#pragma once
// The encoder's warnings: lines of its output that begin with "Warning: ", each naming
// a file and what the encoder worked around without failing (a damaged picture skipped,
// a stream dropped). The run still succeeds; the job tells them at its end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vuvide {

inline constexpr std::string_view kWarningPrefix = "Warning: ";
// A damaged input may warn for every picture: only so many are kept, and so much of each.
inline constexpr std::size_t kMaxWarnings = 100;
inline constexpr std::size_t kMaxWarningLength = 400;

// Reads a run's output chunk by chunk (a line may be split between chunks) and keeps
// the text after "Warning: " of every warning line.
class WarningReader {
 public:
  void Take(std::string_view chunk);
  // The run has ended: a last line without its line end counts too.
  void Finish();
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // Warnings beyond kMaxWarnings, counted but not kept.
  std::size_t Dropped() const { return dropped_; }

 private:
  void EndLine();

  std::string line_;  // the start of the current line, at most long enough to judge it
  std::vector<std::string> warnings_;
  std::size_t dropped_ = 0;
};

}  // namespace vuvide
