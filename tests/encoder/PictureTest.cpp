// Where an input's picture lands in the output frame, and the filter chain that puts it there.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/display.h>
}

#include "encoder/Output.h"
#include "encoder/Picture.h"

namespace vuvide::encoder {
namespace {

// Builds a source that sets only its stored size and pixel shape; every other field keeps its
// default, so each case changes just what it is about, and square pixels are the default.
PictureSource Stored(int width, int height, Ratio pixels = {1, 1}) {
  PictureSource source;
  source.width = width;
  source.height = height;
  source.pixelAspect = pixels;
  return source;
}

// Takes the target's colour from ColourForSize, so the expected chains below end in the tags for
// that size, e.g. smpte170m for 640x480.
PictureTarget Frame(int width, int height, Ratio pixels = {1, 1}) {
  PictureTarget target;
  target.width = width;
  target.height = height;
  target.pixelAspect = pixels;
  target.colour = ColourForSize(width, height);
  return target;
}

const PictureColour kBt709{AVCOL_SPC_BT709, AVCOL_PRI_BT709, AVCOL_TRC_BT709};
const PictureColour kBt601{AVCOL_SPC_SMPTE170M, AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M};
// The PAL set takes BT.470BG matrix and primaries but keeps the SMPTE 170M transfer, so it differs
// from kBt601 in two fields only.
const PictureColour kPal{AVCOL_SPC_BT470BG, AVCOL_PRI_BT470BG, AVCOL_TRC_SMPTE170M};

// Each placement is width, height, x, y inside the frame. For 16:9 in 640x480: height 640*9/16 =
// 360 and y = (480-360)/2 = 60. For 4:3 in a DVD frame with 32/27 pixels, the picture is 480*4/3 =
// 640 shown units wide, 640*27/32 = 540 stored pixels, so x = (720-540)/2 = 90.
TEST(FitPicture, KeepsTheShownShapeWithBlackBars) {
  struct Case {
    const char* what;
    PictureSource source;
    PictureTarget target;
    Placement place;
  };
  // A 1920x1080 picture with a quarter turn is shown as 1080x1920, so it must land exactly where
  // the portrait case does: 270 wide, x 184.
  PictureSource turned = Stored(1920, 1080);
  turned.quarterTurn = true;
  // In the under-1 % case, 1280x718 would be 359 high in 640x360, a single row of bars, so the
  // picture fills the frame instead.
  const Case cases[] = {
      {"same shape", Stored(1280, 720), Frame(640, 360), {640, 360, 0, 0}},
      {"16:9 in 4:3: bars above and below", Stored(1280, 720), Frame(640, 480), {640, 360, 0, 60}},
      {"4:3 in 16:9: bars left and right", Stored(640, 480), Frame(1280, 720), {960, 720, 160, 0}},
      {"portrait", Stored(720, 1280), Frame(640, 480), {270, 480, 184, 0}},
      {"turned by its rotation tag", turned, Frame(640, 480), {270, 480, 184, 0}},
      {"wide pixels (DV 16:9)", Stored(720, 480, {32, 27}), Frame(640, 360), {640, 360, 0, 0}},
      {"narrow pixels (DV 4:3)", Stored(720, 480, {8, 9}), Frame(640, 480), {640, 480, 0, 0}},
      {"a bar under 1 % is not worth it", Stored(1280, 718), Frame(640, 360), {640, 360, 0, 0}},
      // A 16:9 frame size shown at 4:3 has narrow pixels: a 4:3 picture fills it.
      {"the profile's aspect", Stored(640, 480), Frame(720, 480, {8, 9}), {720, 480, 0, 0}},
      {"16:9 in a DVD frame shown at 16:9",
       Stored(1280, 720),
       Frame(720, 480, {32, 27}),
       {720, 480, 0, 0}},
      {"4:3 in a DVD frame shown at 16:9",
       Stored(640, 480),
       Frame(720, 480, {32, 27}),
       {540, 480, 90, 0}},
      {"unknown pixel shape counts as square",
       Stored(640, 480, {0, 1}),
       Frame(640, 480),
       {640, 480, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPicture(c.source, c.target), c.place) << c.what;
}

// The pixel shape of the output frame: square unless the join chose an aspect; an
// intermediate carries its input's shown aspect in its pixels instead of black bars, so
// that the join fits the picture only once.
TEST(PictureFor, ShapesThePixelsForTheShownAspect) {
  // The conversion request sets no video codec, while join and wide add one, and wide also adds an
  // aspect. The loop below uses intermediate() to tell these apart.
  Request conversion;
  conversion.width = 720;
  conversion.height = 480;
  Request join = conversion;
  join.videoCodec = "mpeg2video";
  Request wide = join;
  wide.aspect = Ratio{16, 9};
  struct Case {
    const char* what;
    const Request& request;
    Ratio sourceAspect;
    Ratio pixels;
  };
  // The pixel shape is the shown aspect divided by the frame's 720/480 = 3/2. 16:9 gives 32/27,
  // 4:3 gives 8/9 and 9:16 gives 3/8. 1000/541 gives 2000/1623, which is brought down to 191/155
  // so both terms stay within 255, the limit checked below.
  const Case cases[] = {
      {"16:9 input to an intermediate", conversion, {1920, 1080}, {32, 27}},
      {"4:3 input to an intermediate", conversion, {640, 480}, {8, 9}},
      {"portrait input to an intermediate", conversion, {1080, 1920}, {3, 8}},
      {"an odd shape, in terms MPEG-4 can store", conversion, {1000, 541}, {191, 155}},
      {"a join without an aspect: square", join, {1920, 1080}, {1, 1}},
      {"a join shown at 16:9", wide, {640, 480}, {32, 27}},
  };
  for (const Case& c : cases) {
    const PictureTarget target = PictureFor(c.request, "avi", 1920, 1080, c.sourceAspect);
    EXPECT_EQ(target.pixelAspect, c.pixels) << c.what;
    EXPECT_EQ(target.width, 720) << c.what;
    EXPECT_EQ(target.height, 480) << c.what;
    EXPECT_LE(std::max(target.pixelAspect.num, target.pixelAspect.den), 255) << c.what;
    // An input of that shape fills the intermediate's frame.
    if (c.request.intermediate()) {
      // Using the aspect's own terms as a stored size gives a square-pixel input of exactly that
      // shape.
      PictureSource source =
          Stored(static_cast<int>(c.sourceAspect.num), static_cast<int>(c.sourceAspect.den));
      EXPECT_EQ(FitPicture(source, target), (Placement{720, 480, 0, 0})) << c.what;
    }
  }
}

// The expected order is deinterlace, rate, scale to the placement (1280x720 to 640x360), pixel
// format, orientation, pad by FitPicture's offsets, then the pixel shape and colour tags. A
// full-range source adds in_range=pc to the scale.
TEST(PictureFilters, ChainsTheStepsInTheirOrder) {
  PictureSource source = Stored(1280, 720);
  source.deinterlace = Deinterlace::FlaggedFrames;
  source.fullRange = true;
  source.orientation = "hflip,vflip";
  PictureTarget target = Frame(640, 480);
  target.frameRate = {30000, 1001};
  EXPECT_EQ(PictureFilters(source, target),
            "bwdif=mode=send_frame:parity=auto:deint=interlaced,fps=fps=30000/1001,"
            "scale=w=640:h=360:flags=bicubic:in_range=pc:out_range=tv,format=pix_fmts=yuv420p,"
            "hflip,vflip,pad=w=640:h=480:x=0:y=60:color=black,setsar=sar=1/1,"
            "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:"
            "colorspace=smpte170m");

  // Turned pictures are scaled lying down, then turned; RGB pictures have no range to tell,
  // but the matrix they go into.
  PictureSource lying = Stored(1280, 720);
  // With a quarter turn the picture is scaled to 480x270, the lying form of its 270x480 placement,
  // and the transpose comes after the format step. A non-YUV source gets out_color_matrix instead
  // of in_range.
  lying.orientation = "transpose=clock";
  lying.quarterTurn = true;
  lying.yuv = false;
  EXPECT_EQ(PictureFilters(lying, Frame(640, 480)),
            "fps=fps=30/1,scale=w=480:h=270:flags=bicubic:out_range=tv:out_color_matrix=bt601,"
            "format=pix_fmts=yuv420p,transpose=clock,pad=w=640:h=480:x=184:y=0:color=black,"
            "setsar=sar=1/1,setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:"
            "colorspace=smpte170m");
}

// HD frames are BT.709, SD ones BT.601 (625-line primaries for PAL's heights); untagged
// pictures are read as players read them.
TEST(PictureColour, FollowsTheFrameSizeWhereTagsLeaveItOpen) {
  EXPECT_EQ(ColourForSize(1280, 720), kBt709);
  EXPECT_EQ(ColourForSize(1920, 1080), kBt709);
  // A 1280x536 frame still counts as HD, while 352x288 and 720x576 take the PAL set.
  EXPECT_EQ(ColourForSize(1280, 536), kBt709);
  EXPECT_EQ(ColourForSize(720, 480), kBt601);
  EXPECT_EQ(ColourForSize(320, 240), kBt601);
  EXPECT_EQ(ColourForSize(720, 576), kPal);
  EXPECT_EQ(ColourForSize(352, 288), kPal);

  // An empty colour is read by frame size, like an untagged stream.
  EXPECT_EQ(SourceColour({}, 1920, 1080), kBt709);
  EXPECT_EQ(SourceColour({}, 640, 480), kBt601);
  // A tagged matrix brings its primaries; a tagged HDR transfer stays.
  EXPECT_EQ(SourceColour({AVCOL_SPC_BT709}, 640, 480), kBt709);
  // The PQ source has unspecified primaries; the expected result fills them from its BT.2020
  // matrix and keeps the SMPTE 2084 transfer.
  const PictureColour pq{AVCOL_SPC_BT2020_NCL, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_SMPTE2084};
  EXPECT_EQ(SourceColour(pq, 3840, 2160),
            (PictureColour{AVCOL_SPC_BT2020_NCL, AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084}));
  EXPECT_TRUE(IsHighDynamicRange(AVCOL_TRC_SMPTE2084));
  EXPECT_TRUE(IsHighDynamicRange(AVCOL_TRC_ARIB_STD_B67));
  EXPECT_FALSE(IsHighDynamicRange(AVCOL_TRC_BT709));
}

// The matrix is converted where source and output differ, and every output is tagged.
TEST(PictureFilters, ConvertsColourSpacesAndToneMapsHdr) {
  struct Case {
    const char* what;
    PictureColour source;
    int width;
    const char* wanted;  // a piece of the chain
    const char* unwanted;
  };
  // Frames are c.width by c.width*9/16, so 320x180 is SD and 1280x720 is HD. A plain matrix change
  // must not bring in zscale. HDR must go through the zscale and tonemap steps instead of a
  // color_matrix conversion.
  const Case cases[] = {
      {"HD into SD", kBt709, 320, "in_color_matrix=bt709:out_color_matrix=bt601", "zscale"},
      {"SD into HD", kBt601, 1280, "in_color_matrix=bt601:out_color_matrix=bt709", "zscale"},
      {"HD into HD", kBt709, 1280, "colorspace=bt709", "color_matrix"},
      {"SD into SD", kBt601, 320, "colorspace=smpte170m", "color_matrix"},
      {"PQ into SD",
       {AVCOL_SPC_BT2020_NCL, AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084},
       320,
       "transferin=smpte2084:matrixin=bt2020nc:rangein=tv:transfer=linear:npl=203,"
       "format=pix_fmts=gbrpf32le,zscale=primaries=smpte170m,tonemap=tonemap=mobius:"
       "param=0.95:peak=49.26,zscale=transfer=smpte170m:matrix=smpte170m:range=tv",
       "color_matrix"},
      {"HLG into HD",
       {AVCOL_SPC_BT2020_NCL, AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67},
       1280,
       "transferin=arib-std-b67:matrixin=bt2020nc:rangein=tv:transfer=linear:npl=203,"
       "format=pix_fmts=gbrpf32le,zscale=primaries=bt709,tonemap=tonemap=mobius:"
       "param=0.95:peak=4.93,zscale=transfer=bt709:matrix=bt709:range=tv",
       "color_matrix"},
  };
  for (const Case& c : cases) {
    PictureSource source = Stored(1920, 1080);
    source.colour = c.source;
    const std::string chain = PictureFilters(source, Frame(c.width, c.width * 9 / 16));
    EXPECT_NE(chain.find(c.wanted), std::string::npos) << c.what << "\n" << chain;
    EXPECT_EQ(chain.find(c.unwanted), std::string::npos) << c.what << "\n" << chain;
    // Whatever path is chosen, every chain ends by tagging limited range.
    EXPECT_NE(chain.find("setparams=range=tv"), std::string::npos) << c.what;
  }
}

TEST(OrientationFilters, TurnsAsTheDisplayMatrixSays) {
  struct Case {
    double rotation;  // degrees, as ffprobe shows a stream's rotation
    bool flip;
    const char* filters;
    bool quarter;
  };
  // Only ±90 degrees set the quarter-turn flag. 180 degrees becomes two flips, and a vertical flip
  // alone becomes vflip.
  const Case cases[] = {
      {0, false, "", false},
      {90, false, "transpose=clock", true},
      {-90, false, "transpose=cclock", true},
      {180, false, "hflip,vflip", false},
      {0, true, "vflip", false},
  };
  for (const Case& c : cases) {
    int32_t matrix[9];
    // av_display_rotation_set fills the 3x3 display matrix for the given angle, and
    // av_display_matrix_flip(matrix, 0, 1) then mirrors it vertically.
    av_display_rotation_set(matrix, c.rotation);
    if (c.flip) av_display_matrix_flip(matrix, 0, 1);
    bool quarter = false;
    EXPECT_EQ(OrientationFilters(matrix, quarter), c.filters) << c.rotation;
    EXPECT_EQ(quarter, c.quarter) << c.rotation;
  }
  // The flag starts true, so the check after the call shows that a null matrix writes false into
  // it rather than leaving it alone.
  bool quarter = true;
  EXPECT_EQ(OrientationFilters(nullptr, quarter), "");
  EXPECT_FALSE(quarter);
}

}  // namespace
}  // namespace vuvide::encoder
