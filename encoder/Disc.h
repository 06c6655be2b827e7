#pragma once
// Program streams written for a disc: a DVD's (MPEG-2 in .vob, or in .mpg) and a Video
// CD's (MPEG-1 at 352x240 or 352x288 in .mpg). Authoring tools take such a file only as
// the disc's standard has it: libavformat's "dvd" muxer with navigation packs and the
// DVD's mux rate, or its "vcd" muxer with the Video CD's sectors; 25 frames a second for
// 625-line (PAL) frames and 29.97 for the others; a picture shape of 4:3 or 16:9 on a DVD
// (never square pixels); the Video CD's constant 1150 kbit/s with its buffer.
#include <optional>
#include <string>

#include "encoder/Arguments.h"

namespace vuvide::encoder {

enum class Disc { None, Dvd, VideoCd };

// The disc an output is for, from its container (as ContainerFor names it), video codec and
// frame size.
Disc DiscFor(const std::string& container, const std::string& videoCodec, int width, int height);

// libavformat's muxer for the disc, or the container itself when it is for none.
std::string DiscMuxer(Disc disc, const std::string& container);

// The frame rate of MPEG video in a program stream: PAL's 25 for 576 and 288 lines,
// NTSC's 29.97 otherwise.
Ratio ProgramStreamFrameRate(int height);

// The shape a disc is shown at when the options chose none: on a DVD 16:9 for a picture
// nearer to that than to 4:3, else 4:3; on a Video CD 4:3. Nothing for other outputs.
std::optional<Ratio> DiscShape(Disc disc, Ratio sourceShape);

// The video encoder's limits and the muxer's settings of a disc.
struct DiscSettings {
  int gop = 0;  // frames from one key picture to the next, at most
  int64_t maxRate = 0;
  int64_t minRate = 0;
  int bufferBits = 0;
  int64_t muxRate = 0;  // bit/s
  int packetSize = 0;
  int64_t preload = 0;  // microseconds of demux-decode delay the stream's timing assumes
};
DiscSettings SettingsFor(Disc disc, Ratio frameRate, int64_t videoBitrate);

}  // namespace vuvide::encoder
