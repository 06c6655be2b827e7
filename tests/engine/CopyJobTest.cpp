// The job of the "Same as source (no re-encoding)" profile, with the scripted encoder run
// and real clips: Start compares the inputs before anything runs; when they differ the
// job says which input and which parameter, runs nothing and writes nothing; when they
// match one run copies the inputs themselves into the output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/CopyJob.h"
#include "engine/Job.h"
#include "tests/engine/ScriptedRunner.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// The cam clips and every odd clip are built with these same arguments, so an odd clip differs
// from cam1 only in what its case changes.
constexpr const char* kH264 = "-c:v libx264 -preset veryfast -c:a aac";

class CopyJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the folder name keeps simultaneous test runs from sharing clips; the
    // trailing slash lets file names be appended directly.
    dir_ = (fs::temp_directory_path() / ("vuvide-copy-job-" + std::to_string(getpid()))).string() +
           "/";
    fs::create_directories(dir_ + "temp");
    ClipSpec cam;
    cam.seconds = 1;
    cam.extraArgs = kH264;
    // cam1 and cam2 come from the same spec, so they always match each other; every refusal below
    // must come from odd.mp4.
    MakeClip(dir_ + "cam1.mp4", cam);
    MakeClip(dir_ + "cam2.mp4", cam);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // plan.copy and the copy join options select the no-re-encoding job; in the matching test the
  // options reappear as separate arguments after the output.
  JobPlan Plan(const std::vector<std::string>& names) const {
    JobPlan plan;
    plan.encoderPath = dir_ + "asapi.dll";
    for (const auto& name : names) plan.inputs.push_back({dir_ + name, 1});
    plan.joinOptions = [] { return std::string(" -ovc copy -oac copy"); };
    plan.copy = true;
    plan.tempDir = dir_ + "temp";
    plan.fallbackTempFolder = dir_ + "fallback/";
    plan.output = dir_ + "joined.mp4";
    plan.outputExtension = ".mp4";
    plan.productName = "Kestova VID Uzaru Vuvide";
    return plan;
  }

  static std::string dir_;
  ScriptedRunner runner;
  // Members are built in declaration order, so runner exists before job takes it.
  Job job{runner};
};
std::string CopyJobTest::dir_;

struct Mismatch {
  const char* name;
  ClipSpec spec;
  const char* told;  // what the message says of the odd clip
};

// Each case starts from the cam spec and changes one field, so exactly one parameter differs.
ClipSpec Odd(void (*change)(ClipSpec&)) {
  ClipSpec spec;
  spec.seconds = 1;
  spec.extraArgs = kH264;
  change(spec);
  return spec;
}

TEST_F(CopyJobTest, InputsThatDifferAreRefusedBeforeAnythingRuns) {
  const Mismatch cases[] = {
      {"size", Odd([](ClipSpec& s) { s.width = 640, s.height = 360; }),
       "\"odd.mp4\": the picture is 640x360; \"cam1.mp4\" is 320x240."},
      {"codec", Odd([](ClipSpec& s) { s.extraArgs = "-c:v mpeg4 -c:a aac"; }),
       "\"odd.mp4\": the video codec is mpeg4; \"cam1.mp4\" is h264."},
      {"frame rate", Odd([](ClipSpec& s) { s.fps = 30; }),
       "\"odd.mp4\": the frame rate is 30; \"cam1.mp4\" is 25."},
      {"sample rate", Odd([](ClipSpec& s) { s.sampleRate = 48000; }),
       "\"odd.mp4\": the sample rate is 48000 Hz; \"cam1.mp4\" is 44100 Hz."},
      {"channels", Odd([](ClipSpec& s) { s.channels = 1; }),
       "\"odd.mp4\": the number of channels is 1; \"cam1.mp4\" is 2."},
      {"no sound", Odd([](ClipSpec& s) { s.audio = false; }),
       "\"odd.mp4\": it holds a picture without sound; \"cam1.mp4\" holds picture and sound."},
  };
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites odd.mp4, so each run sees only the current case's clip.
    MakeClip(dir_ + "odd.mp4", c.spec);
    std::vector<JobMessage> told;
    const auto connection = QObject::connect(
        &job, &Job::told, [&](const JobMessage& message) { told.push_back(message); });
    job.Run(Plan({"cam1.mp4", "cam2.mp4", "odd.mp4"}));
    // The lambda holds a reference to this iteration's vector; without the disconnect, a later
    // message would land in a vector that no longer exists.
    QObject::disconnect(connection);

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text.toStdString(),
              std::string("These videos cannot be joined without re-encoding: ") + c.told +
                  " A profile that re-encodes will join them.");
    // No run, no output and an empty temp folder show the comparison ends the job before the
    // encoder is started.
    EXPECT_TRUE(runner.arguments.empty()) << "an encoder run was started";
    EXPECT_FALSE(fs::exists(dir_ + "joined.mp4"));
    EXPECT_TRUE(fs::is_empty(dir_ + "temp"));
    EXPECT_EQ(job.State(), jsIdle);
  }
}

TEST_F(CopyJobTest, MatchingInputsAreCopiedByOneRunThatFollowsTheInputAtWork) {
  RunScript copy;
  // The twenty banner chunks carry no position, like a real encoder's start, so the position comes
  // from the chunk after them.
  copy.chunks.assign(20, "banner\n");
  copy.chunks.push_back("Pos:   1.5s    38f\r");
  copy.outputBytes = 4096;
  runner.scripts.push_back(copy);
  std::vector<QString> files;
  QObject::connect(&job, &Job::fileChanged, [&](const QString& name, bool shown) {
    if (shown && !name.isEmpty()) files.push_back(name);
  });
  std::vector<std::pair<int, int>> bars;
  QObject::connect(&job, &Job::progressChanged,
                   [&](int current, int total) { bars.emplace_back(current, total); });

  job.Run(Plan({"cam1.mp4", "cam2.mp4"}));

  ASSERT_EQ(runner.arguments.size(), 1u);
  EXPECT_EQ(runner.arguments[0],
            (std::vector<std::string>{dir_ + "cam1.mp4", dir_ + "cam2.mp4", "-o",
                                      dir_ + "joined.mp4", "-ovc", "copy", "-oac", "copy"}));
  // 1.5 s lies past the first one-second clip, so only cam2.mp4 is shown as the input at work.
  EXPECT_EQ(files, (std::vector<QString>{"cam2.mp4"}));
  // 1.5 s is half of cam2 (50) and 1.5 of 2 seconds overall (75).
  EXPECT_NE(std::find(bars.begin(), bars.end(), std::make_pair(50, 75)), bars.end());
  EXPECT_EQ(bars.back(), std::make_pair(100, 100));
  EXPECT_TRUE(fs::exists(dir_ + "joined.mp4"));
  fs::remove(dir_ + "joined.mp4");
}

TEST(CopyJobPlain, OutputTypeAndProgress) {
  // The extension comes from the first input and is lowercased.
  EXPECT_EQ(CopyOutputExtension("/videos/Holiday.MTS"), ".mts");
  EXPECT_EQ(CopyOutputExtension("/videos/cam1.mp4"), ".mp4");
  // At 25 s the first clip's 10 s is passed, leaving 15 s of the 30 s clip, which is 50; the total
  // is 25 of 40 s. At 41 s the position lies past both timed clips, on the zero-length row, which
  // gives no per-clip figure.
  const std::vector<double> lengths{10, 30, 0};
  EXPECT_EQ(CopyProgressAt(5, lengths).row, 0);
  EXPECT_EQ(CopyProgressAt(5, lengths).current, 50);
  EXPECT_EQ(CopyProgressAt(25, lengths).row, 1);
  EXPECT_EQ(CopyProgressAt(25, lengths).current, 50);
  EXPECT_EQ(CopyProgressAt(25, lengths).total, 62);  // 62.5, a half to the even neighbour
  EXPECT_EQ(CopyProgressAt(41, lengths).row, 2);
  EXPECT_FALSE(CopyProgressAt(41, lengths).current.has_value());
}

}  // namespace
}  // namespace vuvide::test
