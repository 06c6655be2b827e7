#pragma once
// One input file, read from start to end: demuxed, decoded on several threads and filtered
// into the output's pictures and sound.
//
// Timing (Timeline): time 0 is the input's earliest kept picture or sound. Pictures reach
// the output rate as FFmpeg's fps filter does (by their timestamps, so variable-rate clips
// and AVIs with empty "null" frames keep their length), up to the end of the last picture;
// during sound before the first picture that picture is held. Sound is placed by its own
// timestamps on the same clock: sound that starts later than the picture is preceded by
// silence, and gaps are filled. Making the sound exactly as long as the pictures is the
// output's job (it knows the joined total).
#include <functional>
#include <string>

#include "encoder/Libav.h"
#include "encoder/Picture.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace vuvide::encoder {

struct SoundTarget {
  int sampleRate = 48000;
  int channels = 2;
  AVSampleFormat format = AV_SAMPLE_FMT_S16;
};

enum class MediaKind { Picture, Sound };

class Source {
 public:
  // Opens and checks the input: it must be a media file with a picture stream that a
  // decoder here can read. Throws Failure naming the file.
  explicit Source(std::string path);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // The input's length as its container declares it (0 when unknown), for progress.
  double seconds() const { return seconds_; }
  // One line about the input, for the run's output.
  const std::string& summary() const { return summary_; }
  // The stored picture size.
  int width() const { return width_; }
  int height() const { return height_; }
  // The shape the picture is shown at (width to height), as its streams declare it.
  Ratio shownAspect() const { return shownAspect_; }

  // Lets go of the opened file until Run() (many inputs are checked before the first is
  // read; only one is open at a time).
  void Close();

  // Reads the whole input and hands every output picture (YUV 4:2:0 of the target's size,
  // one per frame at the target's rate) and every piece of sound (the target's rate,
  // channels and sample format, starting at time 0) to `deliver`, in
  // the order they come. Throws Failure naming the file.
  using Deliver = std::function<void(MediaKind, FramePtr)>;
  void Run(const PictureTarget& picture, const SoundTarget& sound, const Deliver& deliver);

 private:
  class Reader;

  void Open();

  std::string path_;
  InputPtr format_;
  double seconds_ = 0;
  std::string summary_;
  int width_ = 0;
  int height_ = 0;
  Ratio shownAspect_{4, 3};
};

}  // namespace vuvide::encoder
