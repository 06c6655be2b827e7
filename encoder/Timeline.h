#pragma once
// Where one input's pictures and sound lie on the output's clock: plain arithmetic on the
// timestamps the demuxer and the decoders give, so that its rules are tested without
// media files.
//
// - Time 0 is the earliest kept picture or sound. Sound that starts before the first
//   picture (a cut TV recording, a remuxed MKV) keeps its lead and the first picture is
//   held over it, so every second of sound stays and lip-sync holds. A lead longer than
//   kLongestLead is a broken file: it is cut, and the input warns.
// - Streams whose container allows jumps (MPEG-TS and -PS) may jump; the clock continues
//   where it was, as in ffmpeg.
// - A jump forward far beyond what the input holds (a damaged timestamp: minutes in a
//   clip of seconds) is a discontinuity, not a gap to fill with copies of a picture: the
//   clock continues where it was, and the input warns. So one input's conversion never
//   writes much more than the input really holds; a clock that still runs far beyond it
//   (a damaged frame rate that makes each picture last hours) is refused.
// - The last picture lasts until the stream's end: its own duration, empty AVI frames
//   after it, and a declared end a little later than both.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

namespace vuvide::encoder {

struct TimelineStreams {
  AVRational picture{1, 90000};  // the picture stream's time base
  AVRational sound{1, 48000};    // the sound stream's time base
  bool jumps = false;            // the container allows timestamp jumps
  int64_t frameDuration = 0;     // one picture at the stream's nominal rate, 0 if unknown
};

class Timeline {
 public:
  // Sound before the first picture is kept up to this long; a longer lead is cut.
  static constexpr double kLongestLead = 10.0;
  // A forward jump of the pictures' clock longer than this and longer than kJumpShare
  // times the input's length so far is damage, not a pause.
  static constexpr double kLongestGap = 60.0;
  static constexpr double kJumpShare = 10.0;
  // A declared end counts when it lies at most this far after the last picture (an
  // AVI's last frames can be empty "null" frames that carry no packet).
  static constexpr double kTrailingNullFrames = 1.0;

  explicit Timeline(TimelineStreams streams) : streams_(streams) {}

  // Every packet, in file order, before it is decoded: the shift (in the stream's time
  // base `base`) that keeps the clock continuous across a jump in a container that allows
  // jumps; 0 elsewhere.
  int64_t Continuous(size_t stream, AVRational base, int64_t dts);

  // Whether time 0 is fixed (the first picture came).
  bool started() const { return start_ != AV_NOPTS_VALUE; }
  // Sound decoded before the first picture: its timestamp in the sound's time base.
  void SoundBeforeStart(int64_t at);
  // The first picture fixes time 0. Returns a warning when a sound lead was cut.
  std::optional<std::string> Begin(int64_t firstPicture);
  // Time 0, in the picture's time base.
  int64_t start() const { return start_; }

  // A decoded picture's place after time 0 (the picture's time base), from its timestamp
  // (AV_NOPTS_VALUE when it has none) and duration (0 when unknown). A damaged jump is
  // closed; `warning` then tells, once.
  int64_t PlacePicture(int64_t at, int64_t duration, std::optional<std::string>& warning);
  // Whether pictures or sound that reach `end` (after time 0, the picture's time base) lie
  // within what the input holds: its picture packets (each at most a second) or its
  // decoded sound, kJumpShare times over plus kLongestGap. Returns the text of the reason
  // when not.
  std::optional<std::string> Beyond(int64_t end) const;
  // Decoded sound, in seconds, as the input's content.
  void NoteSound(double seconds) { soundSeconds_ += seconds; }

  // A piece of sound's place after time 0 (the sound's time base), from its timestamp
  // (AV_NOPTS_VALUE when it has none) and duration; damaged jumps are closed as for
  // pictures.
  int64_t PlaceSound(int64_t at, int64_t duration, std::optional<std::string>& warning);

  // A picture packet as read (its timestamp and duration): empty frames between and
  // after pictures count towards the stream's end.
  void NotePicturePacket(int64_t at, int64_t duration);
  // Where the pictures end (after time 0): `declaredEnd` is the stream's own declared end
  // (AV_NOPTS_VALUE when unknown or a guess).
  int64_t PictureEnd(int64_t declaredEnd) const;

 private:
  // Whether a step of the clock by `gap` seconds after `elapsed` seconds of input is
  // damage rather than a pause.
  static bool Damaged(double gap, double elapsed);
  std::optional<std::string> TellJump(double seconds, double at);

  TimelineStreams streams_;
  int64_t offset_ = 0;            // AV_TIME_BASE units, for container jumps
  std::vector<int64_t> lastDts_;  // per stream, AV_TIME_BASE units

  int64_t firstSound_ = AV_NOPTS_VALUE;  // sound's time base
  int64_t start_ = AV_NOPTS_VALUE;       // picture's time base
  int64_t shift_ = 0;                    // damaged jumps closed so far (picture's base)
  bool jumpTold_ = false;
  int64_t lastPicture_ = AV_NOPTS_VALUE;  // as decoded, before the shift
  int64_t lastDuration_ = 0;
  int64_t pictureEnd_ = 0;               // after time 0
  int64_t packetEnd_ = AV_NOPTS_VALUE;   // as read
  int64_t lastPacket_ = AV_NOPTS_VALUE;  // as read
  int64_t packetShift_ = 0;              // damaged jumps among the packets
  int64_t picturePackets_ = 0;
  double soundSeconds_ = 0;
  int64_t soundShift_ = 0;             // damaged jumps of the sound (its base)
  int64_t soundEnd_ = AV_NOPTS_VALUE;  // the last sound's end, as decoded
};

}  // namespace vuvide::encoder
