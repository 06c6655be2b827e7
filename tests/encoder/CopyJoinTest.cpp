// asapi.dll joining without re-encoding ("-ovc copy -oac copy"), as the job runs it, over
// the usual containers. Each join is judged by its packets: the pictures are the inputs'
// pictures bit for bit, every sound packet is one of the inputs' in order, each clip
// starts where the one before it ended with its sound still at its place against its
// picture, and the whole lasts as long as the pictures together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

constexpr double kFps = 25;
constexpr double kFrame = 1.0 / kFps;

struct Packet {
  double pts = 0;
  std::string hash;
};

// The packets of a file's first video ("v") or audio ("a") stream in file order.
std::vector<Packet> Packets(const std::string& file, const char* stream) {
  const std::string text =
      RunCommand("ffprobe -v error -fflags +genpts -select_streams " + std::string(stream) +
                 ":0 -show_data_hash MD5 -show_entries packet=pts_time,dts_time,data_hash "
                 "-of default=nw=1 " +
                 ShellQuote(file));
  std::vector<Packet> packets;
  std::istringstream lines(text);
  std::string pts;
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "pts_time") pts = value;
    // A packet without a time of its own (beyond what +genpts gives) takes its decoding
    // time.
    if (key == "dts_time" && pts == "N/A") pts = value;
    if (key == "data_hash") packets.push_back({pts == "N/A" ? NAN : std::stod(pts), value});
  }
  return packets;
}

// From a clip's first picture to the end of its last, as its packets give it.
double PictureSpan(const std::vector<Packet>& pictures) {
  double first = INFINITY, last = -INFINITY;
  for (const Packet& packet : pictures) {
    first = std::min(first, packet.pts);
    last = std::max(last, packet.pts);
  }
  return last + kFrame - first;
}

double FirstPts(const std::vector<Packet>& packets) {
  double first = INFINITY;
  for (const Packet& packet : packets) first = std::min(first, packet.pts);
  return first;
}

struct Container {
  const char* extension;
  const char* codecs;  // ffmpeg's output options
};

// One clip: picture and sound of their own lengths, the sound's tone telling the clips
// apart.
std::string MakeClip(const std::string& path, const Container& container, double picture,
                     double sound, int tone) {
  char spec[512];
  std::snprintf(spec, sizeof spec,
                "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=%g:"
                "duration=%g -f lavfi -i sine=frequency=%d:sample_rate=44100:duration=%g "
                "-ac 2 %s ",
                kFps, picture, tone, sound, container.codecs);
  RunCommand(spec + ShellQuote(path));
  return path;
}

class CopyJoin : public ::testing::TestWithParam<Container> {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("vuvide-copy-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_P(CopyJoin, CopiesEveryPacketOntoOneContinuousTimeLine) {
  const Container container = GetParam();
  const std::string ext = container.extension;
  // The second clip's sound runs on past its picture, the third's stops short of it.
  const double lengths[] = {1.2, 1.6, 2.0};
  const std::vector<std::string> inputs{
      MakeClip(dir + "cam1" + ext, container, lengths[0], lengths[0], 441),
      MakeClip(dir + "cam2" + ext, container, lengths[1], lengths[1] + 0.5, 661),
      MakeClip(dir + "cam3" + ext, container, lengths[2], lengths[2] - 0.4, 883)};
  const std::string output = dir + "joined" + ext;
  std::string log;
  ASSERT_EQ(RunAsapi(JoinArgs(inputs, output, " -ovc copy -oac copy"), &log), 0) << log;
  EXPECT_EQ(DecodeErrors(output), "");

  // The pictures: the inputs' packets, bit for bit, in order; each clip's where the one
  // before it ended (a clip's own gaps stay), and the whole as long as the clips.
  const std::vector<Packet> pictureOut = Packets(output, "v");
  const double start = FirstPts(pictureOut);
  std::vector<double> starts;  // each clip's start in the output
  double clipStart = start;
  std::size_t at = 0;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    const std::vector<Packet> pictures = Packets(input, "v");
    const double first = FirstPts(pictures);
    starts.push_back(clipStart);
    for (const Packet& packet : pictures) {
      ASSERT_LT(at, pictureOut.size());
      EXPECT_EQ(pictureOut[at].hash, packet.hash) << "picture " << at;
      EXPECT_NEAR(pictureOut[at].pts - clipStart, packet.pts - first, kFrame / 2) << at;
      ++at;
    }
    clipStart += PictureSpan(pictures);
  }
  EXPECT_EQ(at, pictureOut.size());
  EXPECT_NEAR(PictureSpan(pictureOut), clipStart - start, kFrame / 2);

  // The sound: every packet one of the inputs', in order; each clip's first one at its
  // place against the clip's first picture, give or take a frame.
  const std::vector<Packet> soundOut = Packets(output, "a");
  std::size_t next = 0;
  for (std::size_t clip = 0; clip < inputs.size(); ++clip) {
    SCOPED_TRACE(inputs[clip]);
    const double pictureStart = FirstPts(Packets(inputs[clip], "v"));
    bool first = true;
    for (const Packet& packet : Packets(inputs[clip], "a")) {
      if (next < soundOut.size() && soundOut[next].hash == packet.hash) {
        if (first) {
          EXPECT_NEAR(soundOut[next].pts - starts[clip], packet.pts - pictureStart, kFrame);
        }
        first = false;
        ++next;
      }
    }
    EXPECT_FALSE(first) << "no sound of this clip";
  }
  EXPECT_EQ(next, soundOut.size()) << "a sound packet that no input holds";
  // The second clip's extra sound is left out: no sound after the pictures' end.
  EXPECT_LT(soundOut.back().pts, clipStart);
  EXPECT_FALSE(fs::exists(dir + ".joined" + ext + ".part"));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, CopyJoin,
    ::testing::Values(Container{".mp4", "-c:v libx264 -preset veryfast -c:a aac"},
                      Container{".mkv", "-c:v libx264 -preset veryfast -bf 2 -c:a aac"},
                      Container{".ts", "-c:v libx264 -preset veryfast -c:a mp2"},
                      Container{".avi", "-c:v mpeg4 -c:a libmp3lame"},
                      Container{".mpg", "-c:v mpeg2video -c:a mp2"}),
    [](const ::testing::TestParamInfo<Container>& param) {
      return std::string(param.param.extension + 1);
    });

// Given inputs that differ, the encoder refuses on its own too, naming the clip and the
// parameter, and writes nothing.
TEST_F(CopyJoin, RefusesInputsThatDifferAndWritesNothing) {
  const Container mp4{".mp4", "-c:v libx264 -preset veryfast -c:a aac"};
  const std::string cam = MakeClip(dir + "cam1.mp4", mp4, 1, 1, 441);
  const std::string odd =
      MakeClip(dir + "odd.mp4", {".mp4", "-c:v libx264 -c:a aac -ar 48000"}, 1, 1, 661);
  std::string log;
  EXPECT_NE(RunAsapi(JoinArgs({cam, odd}, dir + "joined.mp4", " -ovc copy -oac copy"), &log), 0);
  EXPECT_NE(log.find("\"odd.mp4\": the sample rate is 48000 Hz; \"cam1.mp4\" is 44100 Hz"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(dir + "joined.mp4"));
}

}  // namespace
}  // namespace vuvide::test
