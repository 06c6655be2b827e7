// One join of real clips with the real encoder, from the command line with no display:
// the joined file is as long as both clips and decodes cleanly.
#include <filesystem>

#include "tests/cli/CliRun.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

TEST_F(CliTest, JoinsTwoClipsWithoutADisplay) {
  app.linkEncoder();
  ClipSpec spec;
  spec.seconds = 2;
  const std::string a = MakeClip(app.path() + "a.mp4", spec);
  const std::string b = MakeClip(app.path() + "b.mp4", spec);
  const Ran ran =
      Run("--join --profile 'AVI - MPEG-4 + MP3' --size 320x240 -o out/joined a.mp4 b.mp4");
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string joined = app.path() + "out/joined.avi";
  EXPECT_NEAR(Duration(joined), 4.0, 0.25);
  std::string errors;
  EXPECT_EQ(
      RunCommandStatus("ffmpeg -v error -i " + ShellQuote(joined) + " -f null - 2>&1", &errors), 0);
  EXPECT_EQ(errors, "");
  // Nothing of the job is left in the temp folder.
  for (const auto& entry : fs::recursive_directory_iterator(app.path() + "temp"))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

}  // namespace
}  // namespace vuvide::test
