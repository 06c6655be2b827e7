#pragma once
// How one input's pictures become the output's: turned upright, deinterlaced, brought to
// the output's frame rate, scaled to fit the frame with black bars so that shapes stay
// as they were, converted to the output's colour space (HDR tone-mapped to SDR) and to
// video-range YUV 4:2:0, and tagged with that colour space. Plain arithmetic and filter
// texts, without FFmpeg objects, so that it can be tested on its own.
//
// Colour: every picture this program writes, the intermediate of a conversion included,
// holds the colour space that its frame size implies (ColourForSize): BT.709 for HD
// frames, BT.601 for SD ones, as players assume for untagged video. The join reads an
// intermediate's tags where its codec keeps them and otherwise the same rule, so the
// intermediate's codec does not matter, and a join into a frame of the same size as
// its source keeps that source's space.
#include <cstdint>
#include <string>

#include "encoder/Arguments.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace vuvide::encoder {

// How a picture's YUV numbers stand for colours and light.
struct PictureColour {
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  bool operator==(const PictureColour&) const = default;
};

// The colour space of a frame size: BT.709 above standard definition (wider than 1024
// or taller than 576 pixels); otherwise BT.601, with the primaries of 625-line video for
// heights of 288 and 576 and those of 525-line video for the rest.
PictureColour ColourForSize(int width, int height);

// A decoded picture's colour: its tags, and for what they leave open what players
// assume (the frame size's space; primaries that go with the matrix; an SDR transfer).
PictureColour SourceColour(const PictureColour& tagged, int width, int height);

// Whether a transfer is high dynamic range (PQ or HLG), which an SDR output tone-maps.
bool IsHighDynamicRange(AVColorTransferCharacteristic transfer);

// The output picture: frame size, the shape of one pixel, and frames per second.
struct PictureTarget {
  int width = 0;
  int height = 0;
  Ratio pixelAspect{1, 1};
  Ratio frameRate{30, 1};
  PictureColour colour = ColourForSize(0, 0);  // what the pictures are converted to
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
  PictureColour colour = ColourForSize(0, 0);  // as SourceColour gives it
  bool operator==(const PictureSource&) const = default;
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

// The filters that turn a picture upright, from a display matrix (nine 16.16 and 2.30
// fixed-point entries, the picture's own or else its stream's; null when there is none),
// as FFmpeg's own command-line tool does. Sets quarterTurn when width and height swap.
std::string OrientationFilters(const int32_t* displayMatrix, bool& quarterTurn);

}  // namespace vuvide::encoder
