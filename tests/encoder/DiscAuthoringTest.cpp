// The disc profiles as shipped make files that Debian's authoring tools take: dvdauthor
// builds a DVD's VIDEO_TS from the DVD outputs (it needs navigation packs, a 4:3 or 16:9
// picture and the DVD's frame rates), vcdimager a Video CD image from the VCD output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

TEST(DiscAuthoring, DvdAndVideoCdToolsTakeTheDiscProfilesOutputs) {
  const std::string dir =
      (fs::temp_directory_path() / ("vuvide-discs-" + std::to_string(getpid()))).string() + "/";
  fs::create_directories(dir);
  // A Video CD's 4:3 is the nearest pixel shape MPEG-1 has: 880:657.
  const struct {
    const char* profile;
    const char* size;
    int width;  // of the source; 240 lines high
    const char* file;
    const char* stream;  // the output's picture as ffprobe shows it
    const char* author;  // the authoring command, run in the output's folder
  } discs[] = {
      {"VOB - DVD", "720:480", 320, "ntsc.vob", "720,480,4:3,30000/1001",
       "VIDEO_FORMAT=NTSC dvdauthor -o ntsc-disc -t ntsc.vob"},
      {"MPG - MPEG-2 DVD quality", "720:576", 428, "pal.mpg", "720,576,16:9,25/1",
       "VIDEO_FORMAT=PAL dvdauthor -o pal-disc -t pal.mpg"},
      {"MPG - MPEG-1 VCD quality", "352:240", 320, "vcd.mpg", "352,240,880:657,30000/1001",
       "vcdimager -t vcd2 -c vcd.cue -b vcd.bin vcd.mpg"},
  };
  for (const auto& disc : discs) {
    SCOPED_TRACE(disc.profile);
    ClipSpec spec;
    spec.seconds = 3;
    spec.width = disc.width;
    spec.extraArgs = "-c:v mpeg4 -q:v 3 -c:a pcm_s16le";
    // Every file its own name: the encoder never replaces a file.
    const std::string source = MakeClip(dir + disc.file + ".source.avi", spec);
    const std::string temp = dir + disc.file + ".temp.avi";
    std::string log;
    ASSERT_EQ(RunAsapi(ConversionArgs(source, temp, disc.size), &log), 0) << log;
    const std::string output = dir + disc.file;
    ASSERT_EQ(
        RunAsapi(JoinArgs({temp, temp}, output, ShippedProfileOptions(disc.profile, disc.size)),
                 &log),
        0)
        << log;
    const std::string stream = RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=width,height,display_aspect_ratio,r_frame_rate -of csv=p=0 " +
        ShellQuote(output));
    EXPECT_EQ(stream.substr(0, stream.find_first_of(",\n", std::string(disc.stream).size())),
              disc.stream);
    std::string said;
    const int status = RunCommandStatus(
        "cd " + ShellQuote(dir) + " && " + disc.author + " </dev/null 2>&1", &said);
    EXPECT_EQ(status, 0) << said;
    for (const char* refusal : {"ERR:", "rror", "invalid"})
      EXPECT_EQ(said.find(refusal), std::string::npos) << said;
  }
  EXPECT_TRUE(fs::exists(dir + "ntsc-disc/VIDEO_TS/VTS_01_1.VOB"));
  EXPECT_TRUE(fs::exists(dir + "pal-disc/VIDEO_TS/VTS_01_1.VOB"));
  EXPECT_GT(fs::file_size(dir + "vcd.bin"), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vuvide::test
