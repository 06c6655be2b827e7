// Pictures encoded once: a conversion with today's codecs encodes each input for the output,
// and the join copies those pictures, in their order, without encoding them again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/encoder/ClipKit.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// Each picture of a file as decoded, by its checksum, one per line.
std::string DecodedPictures(const std::string& file) {
  return RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(file) +
                    " -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6");
}

class EncodedJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::temp_directory_path() / ("vuvide-encoded-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir_);
    // Two clips of different lengths, each with a flash and its beep.
    const ClipKind& plain = ClipKinds().front();
    inputs_ = {MakeKindClip(dir_, plain), MakeKindClip(dir_, plain, 1, 3.0)};
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Converts every input with the video options; returns the intermediates.
  std::vector<std::string> Convert(const std::string& video, const std::string& name) {
    std::vector<std::string> intermediates;
    for (size_t i = 0; i < inputs_.size(); ++i) {
      intermediates.push_back(dir_ + name + std::to_string(i) + ".avi");
      std::string log;
      EXPECT_EQ(
          RunAsapi(ConversionArgs(inputs_[i], intermediates.back(), "320:240", "25", video), &log),
          0)
          << log;
    }
    return intermediates;
  }

  std::string dir_;
  std::vector<std::string> inputs_;
};

TEST_F(EncodedJoinTest, TheJoinCopiesThePicturesInTheirOrder) {
  const struct {
    const char* video;
    const char* sound;
    const char* extension;
    const char* codec;
  } cases[] = {
      // B-frames: the order comes back from the codecs' own headers.
      {" -ovc x264 -x264encopts crf=23:preset=fast", " -oac lavc -lavcopts acodec=aac:abitrate=128",
       ".mp4", "h264"},
      {" -ovc lavc -lavcopts vcodec=libx265:o=crf=28,preset=fast:autoaspect",
       " -oac lavc -lavcopts acodec=aac:abitrate=128", ".mp4", "hevc"},
      {" -ovc lavc -lavcopts vcodec=libvpx-vp9:o=crf=34,qmax=63,cpu-used=5,row-mt=1:autoaspect",
       " -oac lavc -lavcopts acodec=libopus:abitrate=96", ".webm", "vp9"},
      {" -ovc lavc -lavcopts vcodec=libsvtav1:o=crf=36,preset=10:autoaspect",
       " -oac lavc -lavcopts acodec=libopus:abitrate=96", ".mkv", "av1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::vector<std::string> intermediates = Convert(c.video, c.codec);
    const std::string output = dir_ + c.codec + c.extension;
    std::string log;
    ASSERT_EQ(RunAsapi(JoinArgs(intermediates, output,
                                std::string(c.video) + c.sound +
                                    " -channels 2 -vf scale=320:240 -srate 48000 -ofps 25"),
                       &log),
              0)
        << log;
    EXPECT_NE(log.find("pictures encoded in the conversion, copied"), std::string::npos) << log;
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v -show_entries stream=codec_name "
                         "-of csv=p=0 " +
                         ShellQuote(output)),
              std::string(c.codec) + "\n");
    // Exactly the conversions' pictures, one clip after the other, in showing order.
    EXPECT_EQ(DecodedPictures(output),
              DecodedPictures(intermediates[0]) + DecodedPictures(intermediates[1]));
    EXPECT_NEAR(Duration(output), Duration(inputs_[0]) + Duration(inputs_[1]), 0.1);
    // Sound with picture at the join and after it.
    const auto flashes = Flashes(output);
    const auto beeps = Beeps(output);
    ASSERT_EQ(flashes.size(), 2u);
    ASSERT_EQ(beeps.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(flashes[i], beeps[i], 0.04) << i;
  }
}

// Intermediates encoded with other settings (another quality, or the intermediate format)
// are encoded again, as the join's options say.
TEST_F(EncodedJoinTest, PicturesOfOtherSettingsAreEncodedAgain) {
  const std::vector<std::string> other = Convert(" -ovc x264 -x264encopts crf=30:preset=fast", "o");
  const std::string output = dir_ + "joined.mp4";
  std::string log;
  ASSERT_EQ(RunAsapi(JoinArgs(other, output,
                              " -ovc x264 -x264encopts crf=23:preset=fast -oac lavc -lavcopts "
                              "acodec=aac:abitrate=128 -channels 2 -vf scale=320:240 -srate 48000 "
                              "-ofps 25"),
                     &log),
            0)
      << log;
  EXPECT_EQ(log.find("copied"), std::string::npos) << log;
  EXPECT_NEAR(Duration(output), Duration(inputs_[0]) + Duration(inputs_[1]), 0.2);
  EXPECT_NE(DecodedPictures(output), DecodedPictures(other[0]) + DecodedPictures(other[1]));
}

}  // namespace
}  // namespace vuvide::test
