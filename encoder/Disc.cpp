#include "encoder/Disc.h"

namespace vuvide::encoder {
namespace {

bool PalLines(int height) {
  return height == 576 || height == 288;
}

}  // namespace

Disc DiscFor(const std::string& container, const std::string& videoCodec, int width, int height) {
  if (container == "vob" && videoCodec == "mpeg2video") return Disc::Dvd;
  if (container == "mpeg" && videoCodec == "mpeg1video" && width == 352 &&
      (height == 240 || height == 288))
    return Disc::VideoCd;
  return Disc::None;
}

std::string DiscMuxer(Disc disc, const std::string& container) {
  switch (disc) {
    case Disc::Dvd:
      return "dvd";
    case Disc::VideoCd:
      return "vcd";
    case Disc::None:
      break;
  }
  return container;
}

Ratio ProgramStreamFrameRate(int height) {
  return PalLines(height) ? Ratio{25, 1} : Ratio{30000, 1001};
}

std::optional<Ratio> DiscShape(Disc disc, Ratio sourceShape) {
  if (disc == Disc::None) return std::nullopt;
  if (disc == Disc::VideoCd) return Ratio{4, 3};  // the Video CD knows no other
  // Halfway between 4:3 (1.333) and 16:9 (1.778).
  const bool wide = sourceShape.num > 0 && sourceShape.den > 0 && sourceShape.value() > 1.555;
  return wide ? Ratio{16, 9} : Ratio{4, 3};
}

DiscSettings SettingsFor(Disc disc, Ratio frameRate, int64_t videoBitrate) {
  DiscSettings settings;
  const bool pal = frameRate == Ratio{25, 1};
  if (disc == Disc::Dvd) {
    // A GOP of at most 36 fields on NTSC discs and 30 on PAL ones.
    settings.gop = pal ? 15 : 18;
    settings.maxRate = 9'800'000;
    settings.bufferBits = 1'835'008;  // the DVD's video buffer: 224 KiB
    settings.muxRate = 10'080'000;
    settings.packetSize = 2048;  // one sector
    settings.preload = 500'000;
  } else if (disc == Disc::VideoCd) {
    settings.gop = pal ? 15 : 18;
    settings.maxRate = videoBitrate;
    settings.minRate = videoBitrate;
    settings.bufferBits = 327'680;  // the Video CD's buffer: 40 KiB
    settings.muxRate = 1'411'200;   // 75 sectors of 2352 bytes a second
    settings.packetSize = 2324;     // a Mode 2 Form 2 sector's payload
    settings.preload = 440'000;
  }
  return settings;
}

}  // namespace vuvide::encoder
