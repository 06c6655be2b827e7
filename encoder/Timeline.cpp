/*
 * Places one input's pictures and sound on the output clock using only timestamp arithmetic.
 * Continuous runs on every packet to undo container jumps. SoundBeforeStart gathers early sound
 * until Begin fixes time 0 from the first picture. After that, PlacePicture, PlaceSound and
 * NotePicturePacket each keep their own last position and shift, so a damaged forward jump is
 * closed rather than filled. Beyond and PictureEnd read these totals and expect Begin to have run;
 * the shared jumpTold_ flag lets only the first closed jump produce a warning.
 */
#include "encoder/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace vuvide::encoder {
namespace {

// A timestamp jump larger than this in a container that allows jumps is a
// discontinuity, not a gap.
constexpr int64_t kContainerJump = 10 * AV_TIME_BASE;

double InSeconds(int64_t ticks, AVRational base) {
  return av_q2d(base) * static_cast<double>(ticks);
}

}  // namespace

// offset_ is shared by all streams: a jump above kContainerJump in any stream pulls it back so
// that stream continues from its last DTS. Example: last DTS 5 s, next 30 s, so offset_ drops by
// 25 s and the stored DTS becomes 5 s.
int64_t Timeline::Continuous(size_t stream, AVRational base, int64_t dts) {
  if (!streams_.jumps) return 0;
  if (lastDts_.size() <= stream) lastDts_.resize(stream + 1, AV_NOPTS_VALUE);
  if (dts != AV_NOPTS_VALUE) {
    const int64_t at = av_rescale_q(dts, base, AV_TIME_BASE_Q) + offset_;
    if (lastDts_[stream] != AV_NOPTS_VALUE && std::abs(at - lastDts_[stream]) > kContainerJump)
      offset_ -= at - lastDts_[stream];
    lastDts_[stream] = av_rescale_q(dts, base, AV_TIME_BASE_Q) + offset_;
  }
  // The offset is returned in the caller's time base; a zero offset skips the rescale.
  return offset_ == 0 ? 0 : av_rescale_q(offset_, AV_TIME_BASE_Q, base);
}

void Timeline::SoundBeforeStart(int64_t at) {
  if (at == AV_NOPTS_VALUE) return;
  if (firstSound_ == AV_NOPTS_VALUE || at < firstSound_) firstSound_ = at;
}

std::optional<std::string> Timeline::Begin(int64_t firstPicture) {
  start_ = firstPicture;
  if (firstSound_ == AV_NOPTS_VALUE) return std::nullopt;
  // The earliest sound is moved into the picture's time base so the two starts can be compared.
  const int64_t sound = av_rescale_q(firstSound_, streams_.sound, streams_.picture);
  if (sound >= firstPicture) return std::nullopt;
  const double lead = InSeconds(firstPicture - sound, streams_.picture);
  // A 3 s lead moves time 0 back to the sound and the first picture is held over it; a 15 s lead
  // keeps time 0 at the picture and returns the warning.
  if (lead <= kLongestLead) {
    start_ = sound;
    return std::nullopt;
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "its sound starts %.1f s before its picture; the sound before the picture was cut",
                lead);
  return std::string(text);
}

bool Timeline::Damaged(double gap, double elapsed) {
  // Both bounds must hold: a 100 s gap after 5 s of input is damage (100 > 60 and 100 > 50), but
  // after 20 s it is a pause (100 < 200).
  return std::fabs(gap) > kLongestGap && std::fabs(gap) > kJumpShare * std::max(elapsed, 0.0);
}

std::optional<std::string> Timeline::TellJump(double seconds, double at) {
  if (jumpTold_) return std::nullopt;
  jumpTold_ = true;
  char text[200];
  std::snprintf(text, sizeof text,
                "its timestamps jump by %.0f s at %.1f s, more than the file holds; the jump was "
                "skipped",
                seconds, at);
  return std::string(text);
}

int64_t Timeline::PlacePicture(int64_t at, int64_t duration, std::optional<std::string>& warning) {
  // A picture without a timestamp follows the previous one by its duration (at least one tick), or
  // lands on time 0 if it is the first.
  if (at == AV_NOPTS_VALUE)
    at = lastPicture_ == AV_NOPTS_VALUE ? start_
                                        : lastPicture_ + std::max<int64_t>(lastDuration_, 1);
  if (duration <= 0) duration = streams_.frameDuration;
  if (duration <= 0 && lastPicture_ != AV_NOPTS_VALUE) duration = at - lastPicture_;
  if (lastPicture_ != AV_NOPTS_VALUE) {
    const int64_t step = std::max<int64_t>(lastDuration_, 1);
    // The gap is measured from where the next picture was expected, so back-to-back pictures give
    // 0.
    const int64_t gap = at - (lastPicture_ + step);
    const double elapsed = InSeconds(lastPicture_ - shift_ - start_ + step, streams_.picture);
    if (Damaged(InSeconds(gap, streams_.picture), elapsed)) {
      // The gap goes into shift_, so this picture and all later ones follow straight on from the
      // previous one.
      shift_ += gap;
      const std::optional<std::string> told = TellJump(InSeconds(gap, streams_.picture), elapsed);
      if (told) warning = told;
    }
  }
  lastPicture_ = at;
  lastDuration_ = duration;
  const int64_t relative = at - shift_ - start_;
  pictureEnd_ = std::max(pictureEnd_, relative + std::max<int64_t>(duration, 0));
  return relative;
}

int64_t Timeline::PlaceSound(int64_t at, int64_t duration, std::optional<std::string>& warning) {
  // Sound without a timestamp is not placed; the caller gets AV_NOPTS_VALUE back.
  if (at == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  if (soundEnd_ != AV_NOPTS_VALUE) {
    const int64_t gap = at - soundEnd_;
    const int64_t zero = av_rescale_q(start_, streams_.picture, streams_.sound);
    const double elapsed = InSeconds(soundEnd_ - soundShift_ - zero, streams_.sound);
    if (Damaged(InSeconds(gap, streams_.sound), elapsed)) {
      soundShift_ += gap;
      const std::optional<std::string> told = TellJump(InSeconds(gap, streams_.sound), elapsed);
      if (told) warning = told;
    }
  }
  soundEnd_ = at + std::max<int64_t>(duration, 0);
  return at - soundShift_ - av_rescale_q(start_, streams_.picture, streams_.sound);
}

std::optional<std::string> Timeline::Beyond(int64_t end) const {
  const double perPicture = streams_.frameDuration > 0
                                ? std::min(InSeconds(streams_.frameDuration, streams_.picture), 1.0)
                                : 1.0;
  // Example: 100 packets at 1/25 s hold 4 s, so an end past 60 + 10 × 4 = 100 s is refused.
  const double holds = std::max(static_cast<double>(picturePackets_) * perPicture, soundSeconds_);
  const double reaches = InSeconds(end, streams_.picture);
  if (reaches <= kLongestGap + kJumpShare * holds) return std::nullopt;
  char text[200];
  std::snprintf(text, sizeof text,
                "its timestamps run to %.0f s, far beyond the %.1f s it holds; the file is damaged",
                reaches, holds);
  return std::string(text);
}

void Timeline::NotePicturePacket(int64_t at, int64_t duration) {
  ++picturePackets_;
  if (at == AV_NOPTS_VALUE) return;
  if (lastPacket_ != AV_NOPTS_VALUE) {
    const int64_t gap = at - lastPacket_;
    // Before time 0 is fixed, elapsed is measured against this packet and comes out at or below
    // zero; Damaged clamps it to 0, so only the kLongestGap bound applies.
    const int64_t first = start_ != AV_NOPTS_VALUE ? start_ : at;
    const double elapsed = InSeconds(lastPacket_ - packetShift_ - first, streams_.picture);
    if (Damaged(InSeconds(gap, streams_.picture), elapsed)) packetShift_ += gap;
  }
  lastPacket_ = at;
  const int64_t end = at - packetShift_ + std::max<int64_t>(duration, 0);
  if (packetEnd_ == AV_NOPTS_VALUE || end > packetEnd_) packetEnd_ = end;
}

int64_t Timeline::PictureEnd(int64_t declaredEnd) const {
  int64_t end = pictureEnd_;
  // Packets place their jumps on their own; only an end close to the decoded pictures'
  // counts, so a damaged packet can never stretch the pictures.
  if (packetEnd_ != AV_NOPTS_VALUE) {
    // packetEnd_ already has packetShift_ removed; subtracting start_ places it after time 0.
    const int64_t packets = packetEnd_ - start_;
    if (packets > end &&
        !Damaged(InSeconds(packets - end, streams_.picture), InSeconds(end, streams_.picture)))
      end = packets;
  }
  if (declaredEnd != AV_NOPTS_VALUE) {
    const int64_t declared = declaredEnd - shift_ - start_;
    // A declared end counts only when it lies within one second after the other ends, which covers
    // trailing empty AVI frames.
    if (declared > end && InSeconds(declared - end, streams_.picture) <= kTrailingNullFrames)
      end = declared;
  }
  return end;
}

}  // namespace vuvide::encoder
