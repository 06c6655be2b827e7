#pragma once
// The status lines the joiner reads its progress from, in MEncoder's form:
//   "Pos:  12.3s    369f (41%) 310.25fps Trem:   0min   2mb  A-V:0.000 [1194:1536]\r"
// The figure after "Pos:" is the seconds of output written so far (in a conversion, that
// is the seconds of the input done), "%6.1f" followed by "s".
#include <chrono>
#include <cstdint>
#include <string>

namespace vuvide::encoder {

struct StatusFigures {
  double position = 0;  // seconds written
  int64_t frames = 0;   // pictures written
  double total = 0;     // seconds expected in all; 0 when unknown
  double elapsed = 0;   // seconds since the run began
  int64_t bytes = 0;    // bytes written
  int audioKbps = 0;    // the sound's bitrate
};

std::string StatusLine(const StatusFigures& figures);

// The last line of a run that made its output: "Wrote "<output>": 12.345 s, 370 frames,
// 1234567 bytes".
void SayWritten(const std::string& output, double seconds, int64_t frames, int64_t bytes);

// Prints a status line for every picture written.
class Progress {
 public:
  Progress(double totalSeconds, int audioKbps);
  void Update(double position, int64_t frames, int64_t bytes);

 private:
  std::chrono::steady_clock::time_point start_;
  double total_;
  int audioKbps_;
};

}  // namespace vuvide::encoder
