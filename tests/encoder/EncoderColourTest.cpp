// True colours through a conversion and a join, judged as a player shows them: ffmpeg
// decodes the output to RGB by the colour space the file is tagged with (BT.601 when it
// says nothing) and the bars must look as they did in the source. HDR clips must land
// where an SDR rendering of the same scene puts white, grey and black.
//
// Every clip shows four upright bars: white, grey (luma 102 in SDR), black and a bright
// green, in SDR BT.709 or BT.601, or turned into PQ or HLG (reference white at 203 cd/m2).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

const char* kBars =
    "color=c=white:s=320x720:d=2:r=30[a];color=c=0x646464:s=320x720:d=2:r=30[b];"
    "color=c=black:s=320x720:d=2:r=30[c];color=c=0x0BDD02:s=320x720:d=2:r=30[d];"
    "[a][b][c][d]hstack=inputs=4,scale=";

// The bars at `size` ("1280x720"), stored in the colour space `space` (bt709 or bt601) and
// range (tv or pc) as H.264 in MPEG-TS, tagged or not, starting `offset` seconds in.
std::string SdrBars(const std::string& path, const std::string& size, const std::string& space,
                    const std::string& range, bool tagged, int offset = 0) {
  const std::string matrix = space == "bt709" ? "bt709" : "smpte170m";
  std::string tags = " -color_range " + range;
  if (tagged)
    tags += " -colorspace " + matrix + " -color_primaries " + matrix + " -color_trc " + matrix;
  RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i " +
             ShellQuote(std::string(kBars) + size + ":out_color_matrix=" + space +
                        ":out_range=" + range + ",format=yuv420p") +
             tags + " -c:v libx264 -qp 4 -preset ultrafast -output_ts_offset " +
             std::to_string(offset) + " -f mpegts " + ShellQuote(path));
  return path;
}

// The bars turned into HDR: BT.2020, PQ (smpte2084) or HLG (arib-std-b67), 10 bits.
std::string HdrBars(const std::string& path, const std::string& transfer) {
  RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i " +
             ShellQuote(std::string(kBars) +
                        "1280x720,format=gbrpf32le,zscale=tin=bt709:pin=bt709:t=" + transfer +
                        ":p=bt2020:m=2020_ncl:r=tv:npl=203,format=yuv420p10le") +
             " -color_primaries bt2020 -color_trc " + transfer +
             " -colorspace bt2020nc -c:v ffv1 " + ShellQuote(path));
  return path;
}

// What the four bars look like at `at` seconds, as ffmpeg turns the file's YUV into RGB
// (or their luma): the picture shrunk to 16x4 blocks, the middle of each bar in the third
// row, which lies inside the picture when bars fit a wide one into a 4:3 frame.
std::vector<Rgb> Bars(const std::string& file, double at, bool luma = false) {
  const std::string raw =
      RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(file) + " -ss " + std::to_string(at) +
                 " -frames:v 1 -vf scale=16:4:flags=area,format=" + (luma ? "yuv444p" : "rgb24") +
                 " -f rawvideo - | od -An -tu1 -v");
  std::istringstream numbers(raw);
  std::vector<int> values;
  for (int v; numbers >> v;) values.push_back(v);
  const size_t channels = luma ? 1 : 3;
  std::vector<Rgb> bars(4, Rgb{-1, -1, -1});
  for (size_t i = 0; i < 4; ++i) {
    const size_t pixel = (2 * 16 + 4 * i + 2) * channels;
    if (values.size() < pixel + channels) continue;
    bars[i] =
        luma ? Rgb{values[pixel], 0, 0} : Rgb{values[pixel], values[pixel + 1], values[pixel + 2]};
  }
  return bars;
}

std::string Tags(const std::string& file) {
  return RunCommand(
      "ffprobe -v error -select_streams v -show_entries "
      "stream=color_range,color_space,color_transfer,color_primaries -of csv=p=0 " +
      ShellQuote(file));
}

class EncoderColour : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::temp_directory_path() / ("vuvide-colour-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Converts `source` at `size` ("320:240") and joins it into an MP4 of that size.
  std::string ConvertAndJoin(const std::string& source, const std::string& size,
                             const std::string& name) {
    const std::string temp = dir_ + name + ".avi";
    const std::string output = dir_ + name + ".mp4";
    // The encoder never replaces a file: the last case's go first.
    fs::remove(temp);
    fs::remove(output);
    std::string log;
    EXPECT_EQ(RunAsapi(ConversionArgs(source, temp, size), &log), 0) << log;
    EXPECT_EQ(RunAsapi(JoinArgs({temp}, output,
                                "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=5000:mbd=2:autoaspect "
                                "-oac lavc -lavcopts acodec=aac:abitrate=128 -channels 2 -vf "
                                "scale=" +
                                    size + " -srate 48000"),
                       &log),
              0)
        << log;
    return output;
  }

  std::string dir_;
};

// SDR bars keep their colours, whatever space they come in and go out in.
TEST_F(EncoderColour, BarsKeepTheirColoursBetweenSpaces) {
  const struct {
    const char* what;
    const char* size;  // the source's
    const char* space;
    const char* range;
    bool tagged;
    const char* output;
    const char* tags;  // the output's, as ffprobe shows them
  } cases[] = {
      {"BT.709 HD into SD", "1280x720", "bt709", "tv", true, "320:240",
       "tv,smpte170m,smpte170m,smpte170m\n"},
      {"untagged HD into SD", "1280x720", "bt709", "tv", false, "320:240",
       "tv,smpte170m,smpte170m,smpte170m\n"},
      {"BT.601 SD into HD", "848x480", "bt601", "tv", true, "1280:720", "tv,bt709,bt709,bt709\n"},
      {"full-range BT.709 into PAL SD", "1280x720", "bt709", "pc", true, "720:576",
       "tv,bt470bg,smpte170m,bt470bg\n"},
      {"BT.709 HD into HD", "1280x720", "bt709", "tv", true, "1280:720", "tv,bt709,bt709,bt709\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Untagged HD is BT.709, as players read it (ffmpeg's own conversion takes BT.601).
    const std::vector<Rgb> wanted =
        Bars(SdrBars(dir_ + "tagged.ts", c.size, c.space, c.range, true), 1.0);
    const std::string source = SdrBars(dir_ + "bars.ts", c.size, c.space, c.range, c.tagged);
    const std::string output = ConvertAndJoin(source, c.output, "bars");
    EXPECT_EQ(Tags(output), c.tags);
    const std::vector<Rgb> shown = Bars(output, 1.0);
    for (size_t bar = 0; bar < 4; ++bar)
      for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(shown[bar][k], wanted[bar][k], 8) << "bar " << bar << " channel " << k;
  }
}

// A recording whose range and colour space change midway (two parts joined into one
// stream): each part keeps its colours.
TEST_F(EncoderColour, AChangeOfRangeAndSpaceMidwayKeepsBothPartsTrue) {
  const std::string first = SdrBars(dir_ + "first.ts", "640x360", "bt601", "tv", true);
  const std::string second = SdrBars(dir_ + "second.ts", "640x360", "bt709", "pc", true, 2);
  const std::string joined = dir_ + "changing.ts";
  RunCommand("cat " + ShellQuote(first) + " " + ShellQuote(second) + " > " + ShellQuote(joined));
  const std::vector<Rgb> wanted = Bars(first, 1.0);
  for (size_t k = 0; k < 3; ++k)
    ASSERT_NEAR(Bars(second, 1.0)[3][k], wanted[3][k], 3) << "both parts show the same green";
  const std::string output = ConvertAndJoin(joined, "640:360", "changing");
  EXPECT_NEAR(Duration(output), 4.0, 0.2);
  for (const double at : {1.0, 3.0}) {
    const std::vector<Rgb> shown = Bars(output, at);
    for (size_t bar = 0; bar < 4; ++bar)
      for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(shown[bar][k], wanted[bar][k], 8)
            << "at " << at << " s, bar " << bar << " channel " << k;
  }
}

// HDR into SDR: white, grey and black where an SDR rendering puts them (235, 102, 16).
TEST_F(EncoderColour, HdrIsToneMappedToWhereSdrPutsWhiteGreyAndBlack) {
  for (const char* transfer : {"smpte2084", "arib-std-b67"}) {
    SCOPED_TRACE(transfer);
    const std::string source = HdrBars(dir_ + "hdr.mkv", transfer);
    const std::string output = ConvertAndJoin(source, "320:240", "hdr");
    EXPECT_EQ(Tags(output), "tv,smpte170m,smpte170m,smpte170m\n");
    const std::vector<Rgb> luma = Bars(output, 1.0, true);
    EXPECT_NEAR(luma[0][0], 235, 4) << "white";
    EXPECT_NEAR(luma[1][0], 102, 4) << "grey";
    EXPECT_NEAR(luma[2][0], 16, 4) << "black";
    // The green stays green: its luma as in an SDR BT.601 picture of the bars (~114).
    EXPECT_NEAR(luma[3][0], 114, 8) << "green";
  }
}

}  // namespace
}  // namespace vuvide::test

namespace vuvide::test {
namespace {

// A white corner mark on grey, stored turned a quarter clockwise when `turned`, with
// H.264's display orientation saying so in the pictures (not in the container), as MPEG-TS
// starting `offset` seconds in.
std::string Marked(const std::string& path, bool turned, int offset) {
  RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i " +
             ShellQuote(std::string("color=c=gray:s=320x240:d=2:r=30,drawbox=x=0:y=0:w=60:h=60:"
                                    "c=white:t=fill") +
                        (turned ? ",transpose=clock" : "")) +
             " -c:v libx264 -preset ultrafast -bsf:v h264_metadata=display_orientation=" +
             (turned ? "insert:rotate=90" : "remove") + " -output_ts_offset " +
             std::to_string(offset) + " -f mpegts " + ShellQuote(path));
  return path;
}

// A recording turned midway by its pictures' own display orientation: both parts upright,
// the mark top left.
TEST_F(EncoderColour, ATurnThatChangesMidwayKeepsBothPartsUpright) {
  const std::string joined = dir_ + "turning.ts";
  RunCommand("cat " + ShellQuote(Marked(dir_ + "upright.ts", false, 0)) + " " +
             ShellQuote(Marked(dir_ + "turned.ts", true, 2)) + " > " + ShellQuote(joined));
  const std::string output = ConvertAndJoin(joined, "320:240", "turning");
  for (const double at : {1.0, 3.0}) {
    const std::string raw = RunCommand(
        "ffmpeg -nostdin -v error -i " + ShellQuote(output) + " -ss " + std::to_string(at) +
        " -frames:v 1 -vf scale=8:4:flags=area,format=gray -f rawvideo - | od -An -tu1 -v");
    std::istringstream numbers(raw);
    std::vector<int> top(8, -1);
    for (int& v : top) numbers >> v;
    EXPECT_GT(top[0], 200) << "mark top left at " << at << " s: " << raw;
    EXPECT_LT(top[7], 150) << "nothing top right at " << at << " s: " << raw;
    EXPECT_GT(top[7], 100) << "no bar at " << at << " s: " << raw;
  }
}

}  // namespace
}  // namespace vuvide::test
