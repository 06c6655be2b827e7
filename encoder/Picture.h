#pragma once
// How one input's pictures become the output's: turned upright, deinterlaced, brought to
// the output's frame rate, scaled to fit the frame with black bars so that shapes stay
// as they were, and converted to video-range YUV 4:2:0. Plain arithmetic and filter
// texts, without FFmpeg objects, so that it can be tested on its own.
#include <cstdint>
#include <string>

#include "encoder/Arguments.h"

namespace vuvide::encoder {

// The output picture: frame size, the shape of one pixel, and frames per second.
struct PictureTarget {
  int width = 0;
  int height = 0;
  Ratio pixelAspect{1, 1};
  Ratio frameRate{30, 1};
};

enum class Deinterlace { None, FlaggedFrames, AllFrames };

// One input's decoded pictures, as far as the conversion depends on them.
struct PictureSource {
  int width = 0;
  int height = 0;
  Ratio pixelAspect{1, 1};
  // Filters that turn the stored picture upright ("transpose=clock", "hflip,vflip", ...);
  // quarterTurn when they swap width and height.
  std::string orientation;
  bool quarterTurn = false;
  Deinterlace deinterlace = Deinterlace::None;
  bool yuv = true;         // a YUV picture, whose range the scaler must be told
  bool fullRange = false;  // full-range (0-255) YUV, such as JPEG and many phones write
};

// Where the picture lands in the output frame.
struct Placement {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool operator==(const Placement&) const = default;
};

// The source's displayed shape, width to height: stored size times pixel shape, turned
// upright. An unknown pixel shape counts as square.
Ratio ShownAspect(const PictureSource& source);

// The largest placement of the source's displayed shape inside the output's displayed
// shape, centred. Sizes and offsets are even (4:2:0 chroma); bars thinner than 1 % of
// the frame are not worth their black line and the picture fills that side instead.
Placement FitPicture(const PictureSource& source, const PictureTarget& target);

// The libavfilter chain from decoded pictures (with timestamps relative to the input's
// first picture) to output pictures at the target's rate.
std::string PictureFilters(const PictureSource& source, const PictureTarget& target);

// The filters that turn a picture upright, from a stream's display matrix (nine 16.16 and
// 2.30 fixed-point entries; null when the stream has none), as FFmpeg's own command-line
// tool does. Sets quarterTurn when width and height swap.
std::string OrientationFilters(const int32_t* displayMatrix, bool& quarterTurn);

}  // namespace vuvide::encoder
