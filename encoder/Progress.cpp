/*
 * Turns a run's figures into MEncoder-style status lines and prints the closing "Wrote" line.
 * Progress remembers when it was made, the expected total seconds and the sound's bitrate; each
 * Update fills a StatusFigures with the seconds elapsed since then and passes StatusLine's text to
 * Status.
 */
#include "encoder/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "encoder/Failure.h"
#include "encoder/Libav.h"

namespace vuvide::encoder {

std::string StatusLine(const StatusFigures& f) {
  const double done = f.total > 0 ? std::clamp(f.position / f.total, 0.0, 1.0) : 0.0;
  const int percent = static_cast<int>(done * 100);
  const double fps = f.elapsed > 0 ? static_cast<double>(f.frames) / f.elapsed : 0.0;
  // Minutes left are extrapolated from the pace so far and truncated, e.g. 30 s elapsed at done
  // 0.25 gives 30 × 0.75 / 0.25 = 90 s, shown as 1.
  const int remaining = done > 0 ? static_cast<int>(f.elapsed * (1 - done) / done / 60) : 0;
  // The expected final size, e.g. 2,000,000 bytes written at done 0.5 shows 4 mb.
  const auto megabytes =
      static_cast<long long>(done > 0 ? static_cast<double>(f.bytes) / done / 1e6 : 0);
  // All bytes written over the seconds reached, sound included: 1,500,000 bytes at 10 s give 1200.
  const int videoKbps =
      f.position > 0 ? static_cast<int>(static_cast<double>(f.bytes) * 8 / f.position / 1000) : 0;
  char line[160];
  std::snprintf(line, sizeof line,
                "Pos:%6.1fs %6lldf (%2d%%) %6.2ffps Trem:%4dmin %4lldmb  A-V:0.000 [%d:%d]\r",
                f.position, static_cast<long long>(f.frames), percent, fps, remaining, megabytes,
                videoKbps, f.audioKbps);
  return line;
}

Progress::Progress(double totalSeconds, int audioKbps)
    : start_(std::chrono::steady_clock::now()), total_(totalSeconds), audioKbps_(audioKbps) {}

void Progress::Update(double position, int64_t frames, int64_t bytes) {
  StatusFigures figures;
  figures.position = position;
  figures.frames = frames;
  figures.total = total_;
  figures.elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  figures.bytes = bytes;
  figures.audioKbps = audioKbps_;
  Status(StatusLine(figures));
}

void SayWritten(const std::string& output, double seconds, int64_t frames, int64_t bytes) {
  char line[512];
  std::snprintf(line, sizeof line, "\nWrote %s: %.3f s, %lld frames, %lld bytes\n",
                Quoted(output).c_str(), seconds, static_cast<long long>(frames),
                static_cast<long long>(bytes));
  Say(line);
}

}  // namespace vuvide::encoder
