// One input's clock, from the timestamps a demuxer and decoders would give: time 0, the
// sound's lead, jumps and damaged timestamps, the pictures' end.
#include <gtest/gtest.h>

#include "encoder/Timeline.h"

namespace vuvide::encoder {
namespace {

// 30 frames a second on a 1/90000 clock, sound on a 1/48000 clock.
constexpr int64_t kFrame = 3000;
constexpr int64_t kSecond = 90000;
constexpr int64_t kSoundSecond = 48000;

TimelineStreams Streams(bool jumps = false) {
  TimelineStreams streams;
  streams.picture = {1, 90000};
  streams.sound = {1, 48000};
  streams.jumps = jumps;
  streams.frameDuration = kFrame;
  return streams;
}

struct LeadCase {
  const char* name;
  double soundAt;     // the first sound's time, seconds
  double pictureAt;   // the first picture's time, seconds
  double firstPlace;  // where the first picture lands, seconds
  double soundPlace;  // where the first sound lands, seconds
  bool warns;
};

TEST(Timeline, TimeZeroIsTheEarliestSoundOrPictureWithinTheLongestLead) {
  const LeadCase cases[] = {
      {"sound and picture together", 1.0, 1.0, 0.0, 0.0, false},
      {"sound half a second early", 0.5, 1.0, 0.5, 0.0, false},
      {"sound late", 1.5, 1.0, 0.0, 0.5, false},
      {"a lead of ten seconds", 0.0, 10.0, 10.0, 0.0, false},
      {"a lead of a broken file", 0.0, 25.0, 0.0, -25.0, true},
  };
  for (const LeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline timeline(Streams());
    timeline.SoundBeforeStart(static_cast<int64_t>(c.soundAt * kSoundSecond));
    const auto warning = timeline.Begin(static_cast<int64_t>(c.pictureAt * kSecond));
    EXPECT_EQ(warning.has_value(), c.warns);
    std::optional<std::string> jump;
    EXPECT_EQ(timeline.PlacePicture(static_cast<int64_t>(c.pictureAt * kSecond), kFrame, jump),
              static_cast<int64_t>(c.firstPlace * kSecond));
    EXPECT_EQ(timeline.PlaceSound(static_cast<int64_t>(c.soundAt * kSoundSecond), 1024, jump),
              static_cast<int64_t>(c.soundPlace * kSoundSecond));
    EXPECT_FALSE(jump);
  }
}

TEST(Timeline, ALeadCutWarnsWithItsLength) {
  Timeline timeline(Streams());
  timeline.SoundBeforeStart(0);
  const auto warning = timeline.Begin(25 * kSecond);
  ASSERT_TRUE(warning);
  EXPECT_EQ(*warning,
            "its sound starts 25.0 s before its picture; the sound before the picture was cut");
}

TEST(Timeline, ADamagedJumpIsSkippedOnceWithAWarningAndARealPauseIsKept) {
  Timeline timeline(Streams());
  timeline.Begin(0);
  std::optional<std::string> warning;
  for (int64_t n = 0; n < 30; ++n) timeline.PlacePicture(n * kFrame, kFrame, warning);
  EXPECT_FALSE(warning);
  // A pause of 40 s after one second: under a minute, a real gap.
  EXPECT_EQ(timeline.PlacePicture(41 * kSecond, kFrame, warning), 41 * kSecond);
  EXPECT_FALSE(warning);
  // A jump of a damaged header: 2,233,382,994 s later. The next picture follows on.
  const int64_t damaged = int64_t{2'233'382'994} * kSecond;
  EXPECT_EQ(timeline.PlacePicture(damaged, kFrame, warning), 41 * kSecond + kFrame);
  ASSERT_TRUE(warning);
  EXPECT_NE(warning->find("jump"), std::string::npos) << *warning;
  std::optional<std::string> again;
  EXPECT_EQ(timeline.PlacePicture(damaged + kFrame, kFrame, again), 41 * kSecond + 2 * kFrame);
  EXPECT_EQ(timeline.PlacePicture(damaged + 2 * kFrame + 5 * kSecond * 1000, kFrame, again),
            41 * kSecond + 3 * kFrame);
  EXPECT_FALSE(again) << "told once";
  // The end follows the pictures, not the damaged packets or declared length.
  timeline.NotePicturePacket(0, kFrame);
  timeline.NotePicturePacket(damaged * 3, kFrame);
  EXPECT_EQ(timeline.PictureEnd(damaged * 3), 41 * kSecond + 4 * kFrame);
}

// A damaged frame rate stretches every picture: no single jump, but a clock far beyond the
// pictures and sound the file holds.
TEST(Timeline, AClockFarBeyondTheContentIsRefusedWithAReason) {
  Timeline timeline(Streams());
  timeline.Begin(0);
  for (int64_t n = 0; n < 30; ++n) timeline.NotePicturePacket(n * kFrame, kFrame);
  EXPECT_FALSE(timeline.Beyond(41 * kSecond)) << "a pause in a clip of a second";
  const auto why = timeline.Beyond(int64_t{2'233'382'994} * kSecond);
  ASSERT_TRUE(why);
  EXPECT_EQ(*why,
            "its timestamps run to 2233382994 s, far beyond the 1.0 s it holds; the file "
            "is damaged");
  // Sound counts as content too: a long recording with a single picture.
  timeline.NoteSound(100);
  EXPECT_FALSE(timeline.Beyond(900 * kSecond));
}

TEST(Timeline, ADamagedJumpOfTheSoundIsSkipped) {
  Timeline timeline(Streams());
  timeline.Begin(0);
  std::optional<std::string> warning;
  EXPECT_EQ(timeline.PlaceSound(0, kSoundSecond, warning), 0);
  EXPECT_EQ(timeline.PlaceSound(kSoundSecond, kSoundSecond, warning), kSoundSecond);
  EXPECT_EQ(timeline.PlaceSound(kSoundSecond * 100'000, kSoundSecond, warning), 2 * kSoundSecond);
  EXPECT_TRUE(warning);
}

TEST(Timeline, TheLastPictureLastsToEmptyFramesAndANearDeclaredEnd) {
  struct Case {
    const char* name;
    int64_t lastPacket;  // the last picture packet read (an empty AVI frame)
    int64_t declared;    // the stream's declared end
    int64_t end;
  };
  // Ten pictures decoded: they end at 10 frames.
  const Case cases[] = {
      {"pictures only", 9 * kFrame, AV_NOPTS_VALUE, 10 * kFrame},
      {"empty frames after them", 14 * kFrame, AV_NOPTS_VALUE, 15 * kFrame},
      {"a declared end half a second later", 9 * kFrame, 10 * kFrame + kSecond / 2,
       10 * kFrame + kSecond / 2},
      {"a declared end of a cut file", 9 * kFrame, 10 * kFrame + 5 * kSecond, 10 * kFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline timeline(Streams());
    timeline.Begin(kSecond);
    std::optional<std::string> warning;
    for (int64_t n = 0; n < 10; ++n) {
      timeline.NotePicturePacket(kSecond + n * kFrame, kFrame);
      timeline.PlacePicture(kSecond + n * kFrame, kFrame, warning);
    }
    timeline.NotePicturePacket(kSecond + c.lastPacket, kFrame);
    EXPECT_EQ(timeline.PictureEnd(c.declared == AV_NOPTS_VALUE ? c.declared : kSecond + c.declared),
              c.end);
  }
}

TEST(Timeline, AJumpInABroadcastStreamContinuesTheClockForEveryStream) {
  Timeline timeline(Streams(true));
  const AVRational base{1, 90000};
  EXPECT_EQ(timeline.Continuous(0, base, 100 * kSecond), 0);
  EXPECT_EQ(timeline.Continuous(0, base, 100 * kSecond + kFrame), 0);
  // The stream restarts at 0: the clock goes on where it was.
  const int64_t shift = timeline.Continuous(0, base, 0);
  EXPECT_EQ(shift, 100 * kSecond + kFrame);
  EXPECT_EQ(timeline.Continuous(1, base, kFrame), shift) << "the other stream moves too";
  // Where jumps are not the container's way, nothing moves here.
  Timeline file(Streams(false));
  EXPECT_EQ(file.Continuous(0, base, 100 * kSecond), 0);
  EXPECT_EQ(file.Continuous(0, base, 0), 0);
}

}  // namespace
}  // namespace vuvide::encoder
