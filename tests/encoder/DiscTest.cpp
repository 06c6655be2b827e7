// Which outputs are written for a disc, and what the disc's standard asks of their picture.
#include <gtest/gtest.h>

#include "encoder/Disc.h"
#include "encoder/Output.h"

namespace vuvide::encoder {
namespace {

TEST(Disc, MpegVideoInProgramStreamsOfTheDiscsSizesIsForADisc) {
  EXPECT_EQ(DiscFor("vob", "mpeg2video", 720, 480), Disc::Dvd);
  EXPECT_EQ(DiscFor("vob", "mpeg2video", 352, 576), Disc::Dvd);
  EXPECT_EQ(DiscFor("mpeg", "mpeg1video", 352, 240), Disc::VideoCd);
  EXPECT_EQ(DiscFor("mpeg", "mpeg1video", 352, 288), Disc::VideoCd);
  EXPECT_EQ(DiscFor("mpeg", "mpeg1video", 320, 240), Disc::None);
  EXPECT_EQ(DiscFor("avi", "mpeg2video", 720, 480), Disc::None);
  EXPECT_EQ(DiscMuxer(Disc::Dvd, "vob"), "dvd");
  EXPECT_EQ(DiscMuxer(Disc::VideoCd, "mpeg"), "vcd");
  EXPECT_EQ(DiscMuxer(Disc::None, "mpeg"), "mpeg");
}

// PAL's lines at 25 frames a second, NTSC's at 29.97; a DVD shown at 4:3 or 16:9 as its
// first clip is nearer to; a Video CD at 4:3; an aspect the options chose stays.
TEST(Disc, ThePictureFollowsTheDiscsStandard) {
  Request dvd;
  dvd.videoCodec = "mpeg2video";
  dvd.width = 720;
  dvd.height = 576;
  Request vcd;
  vcd.videoCodec = "mpeg1video";
  vcd.width = 352;
  vcd.height = 240;
  Request chosen = dvd;
  chosen.aspect = Ratio{4, 3};
  struct Case {
    const char* what;
    const Request& request;
    const char* container;
    Ratio source;
    Ratio rate;
    Ratio pixels;
  };
  const Case cases[] = {
      {"PAL DVD from a wide clip", dvd, "vob", {16, 9}, {25, 1}, {64, 45}},
      {"PAL DVD from a 4:3 clip", dvd, "vob", {4, 3}, {25, 1}, {16, 15}},
      {"PAL DVD from a wide clip shown at 4:3 by choice",
       chosen,
       "vob",
       {16, 9},
       {25, 1},
       {16, 15}},
      {"NTSC Video CD", vcd, "mpeg", {16, 9}, {30000, 1001}, {10, 11}},
  };
  for (const Case& c : cases) {
    const PictureTarget target = PictureFor(c.request, c.container, 1920, 1080, c.source);
    EXPECT_EQ(target.frameRate, c.rate) << c.what;
    EXPECT_EQ(target.pixelAspect, c.pixels) << c.what;
  }
}

TEST(Disc, AVideoCdKeepsItsConstantRateAndADvdItsLimits) {
  const DiscSettings vcd = SettingsFor(Disc::VideoCd, {30000, 1001}, 1'150'000);
  EXPECT_EQ(vcd.minRate, 1'150'000);
  EXPECT_EQ(vcd.maxRate, 1'150'000);
  EXPECT_EQ(vcd.packetSize, 2324);
  EXPECT_EQ(vcd.gop, 18);
  const DiscSettings pal = SettingsFor(Disc::Dvd, {25, 1}, 5'000'000);
  EXPECT_EQ(pal.gop, 15);
  EXPECT_EQ(pal.muxRate, 10'080'000);
  EXPECT_EQ(pal.packetSize, 2048);
  EXPECT_EQ(SettingsFor(Disc::None, {30, 1}, 800'000).gop, 0);
}

}  // namespace
}  // namespace vuvide::encoder
