// The profiles of today's codecs end to end, as a user meets them: a job's command lines
// built from the shipped profile as loaded (the sizes and rates that follow the footage
// resolved from the probe), run through the encoder program, and the result shown by a real
// web browser (headless Chromium, tests/support/Browser.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "profiles/Footage.h"
#include "profiles/OptionBuilder.h"
#include "tests/encoder/ClipKit.h"
#include "tests/support/Browser.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// Joins the inputs as a job does, with the shipped profile as loaded; returns the output.
std::string Join(const std::string& profileName, const std::vector<std::string>& inputs,
                 const std::string& dir, std::string& frameSize) {
  const std::string profile = SourceDir() + "/profiles/shipped/" + profileName + ".bpf";
  const ProfileContents contents = ReadProfile(profile);
  OutputSelection selection;
  selection.choosers = contents.settings;
  const Footage footage = ProbeFootage(inputs);
  frameSize = GetFrameSize(selection, profile, footage);
  const std::string frameRate = GetFrameRate(selection, profile, footage);
  std::vector<std::string> intermediates;
  std::string log;
  for (size_t i = 0; i < inputs.size(); ++i) {
    intermediates.push_back(dir + std::to_string(i) + ".avi");
    EXPECT_EQ(RunAsapi(ConversionArgs(inputs[i], intermediates.back(), frameSize, frameRate,
                                      BuildConversionVideoOptions(selection, profile, footage)),
                       &log),
              0)
        << log;
  }
  const std::string output = dir + "joined" + contents.extension;
  EXPECT_EQ(RunAsapi(JoinArgs(intermediates, output, BuildJoinOptions(selection, profile, footage)),
                     &log),
            0)
      << log;
  // The pictures were encoded once, in the conversion, and the join copied them.
  EXPECT_NE(log.find("pictures encoded in the conversion, copied"), std::string::npos) << log;
  return output;
}

class TodaysProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::temp_directory_path() / ("vuvide-todays-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
};

// "Same as the first input": a phone clip held upright first gives an upright portrait
// output at its displayed size; the landscape clip after it is fitted in with bars. The
// browser shows the MP4's picture at that size.
TEST_F(TodaysProfilesTest, SameAsTheFirstInputTakesARotatedPortraitUpright) {
  const std::string first = MakeKindClip(dir_, PhonePortraitKind(), 2);
  const ClipKind& plain = ClipKinds().front();
  const std::string second = MakeKindClip(dir_, plain, 2);
  std::string frameSize;
  const std::string output = Join("MP4 - H.264 + AAC", {first, second}, dir_, frameSize);
  ASSERT_EQ(frameSize, "480:640");
  EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v -show_entries stream=width,height "
                       "-of csv=p=0 " +
                       ShellQuote(output)),
            "480,640\n");
  EXPECT_EQ(DecodeErrors(output), "");
  EXPECT_NEAR(Duration(output), 4.0, 0.15);
  const PictureCheck upright = CheckPicture(output, 0.5);
  EXPECT_TRUE(upright.markTopLeft);
  EXPECT_NEAR(upright.circleShape, 1.0, 0.05);
  const PictureCheck fitted = CheckPicture(output, 2.5);
  EXPECT_TRUE(fitted.markTopLeft);
  EXPECT_NEAR(fitted.circleShape, 1.0, 0.05);
  // Sound with picture at the join: the second clip's flash and beep together.
  const auto flashes = Flashes(output);
  const auto beeps = Beeps(output);
  ASSERT_EQ(flashes.size(), 2u);
  ASSERT_EQ(beeps.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(flashes[i], beeps[i], 0.04) << i;

  EXPECT_TRUE(BrowserShowsPicture(output, dir_, 480, 640));
}

// The WebM output plays in the browser too.
TEST_F(TodaysProfilesTest, BrowserShowsTheWebmPicture) {
  const ClipKind& plain = ClipKinds().front();
  const std::string input = MakeKindClip(dir_, plain);
  std::string frameSize;
  const std::string output = Join("WebM - VP9 + Opus", {input, input}, dir_, frameSize);
  ASSERT_EQ(frameSize, "320:240");
  EXPECT_TRUE(BrowserShowsPicture(output, dir_, 320, 240));
}

}  // namespace
}  // namespace vuvide::test
