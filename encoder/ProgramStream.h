#pragma once
// A correction of the MPEG program streams (.mpg, .vob) that libavformat's mpeg and vob
// muxers write, made on the bytes on their way to the file.
//
// When an audio packet (PES) of such a stream begins with the first few bytes of an audio
// frame's header and carries a timestamp, FFmpeg's own demuxer gives that timestamp to the
// frame before as well: two frames with one timestamp ("non monotonically increasing dts"),
// in files that ffmpeg and every player built on it then read with errors. AC-3 at 192
// kbit/s meets this in about one packet in 130. The muxer cannot be told to avoid such
// splits, so the timestamp of exactly those packets is turned into stuffing bytes, as the
// MPEG system layer allows: the neighbouring packets, a few milliseconds apart, still carry
// theirs, and the demuxer counts the frames in between.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace vuvide::encoder {

class ProgramStreamFix {
 public:
  // An audio frame of `size` bytes handed to the muxer (in order).
  void AddAudioFrame(size_t size);
  // Bytes from the muxer; appends those that are ready (whole packs) to `out`.
  void Feed(const uint8_t* data, size_t size, std::string& out);
  // Appends everything held back.
  void Finish(std::string& out);

  // How many timestamps were turned into stuffing.
  int fixed() const { return fixed_; }

 private:
  void Inspect(uint8_t* packet, size_t size);

  std::string held_;
  bool lost_ = false;                 // bytes that are no pack: pass them on unread
  std::deque<uint64_t> frameStarts_;  // audio stream offsets of frames not yet passed
  uint64_t framesEnd_ = 0;
  uint64_t audioOffset_ = 0;  // audio payload bytes seen so far
  int fixed_ = 0;
};

}  // namespace vuvide::encoder
