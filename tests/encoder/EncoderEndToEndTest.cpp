// asapi.dll on clips made at test time, run as the joiner runs it: one conversion per
// input, then one join. The joined file is judged as a viewer would: every clip at its
// place and length, the beep with the flash, circles round, the corner mark top left,
// no combing, full-range pictures in video range, 5.1 dialogue as loud as stereo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 30;

// The picture's size without bars when a clip shown at `shape` is fitted into a frame of
// `width` x `height` shown at `shown`.
double ContentWidth(double shape, double shown, int width) {
  return width * std::min(1.0, shape / shown);
}
double ContentHeight(double shape, double shown, int height) {
  return height * std::min(1.0, shown / shape);
}

class EncoderEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ =
        (fs::temp_directory_path() / ("vuvide-encoder-e2e-" + std::to_string(getpid()))).string() +
        "/";
    fs::create_directories(dir_ + "temp");
    for (size_t i = 0; i < ClipKinds().size(); ++i) {
      const std::string clip = MakeKindClip(dir_, ClipKinds()[i]);
      lengths_.push_back(PictureLength(clip));
      leads_.push_back(SoundLead(clip));
      const std::string temp = dir_ + "temp/" + std::to_string(i) + ".avi";
      std::string log;
      conversions_.push_back(RunAsapi(ConversionArgs(clip, temp, "320:240"), &log));
      logs_.push_back(log);
      intermediates_.push_back(temp);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Joins every intermediate into `name` with the option text the option builder writes.
  static std::string Join(const std::string& name, const std::string& options) {
    const std::string output = dir_ + name;
    std::string log;
    const int code = RunAsapi(JoinArgs(intermediates_, output, options), &log);
    EXPECT_EQ(code, 0) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    return output;
  }

  // Each clip lasts as long in the output as its picture and the sound before it did, to
  // the output's frame.
  static double Length(size_t i) { return std::round((lengths_[i] + leads_[i]) * 30) / 30; }
  // Where a clip's flash lies after the clip's start in the output.
  static double FlashAt(size_t i) { return leads_[i] + ClipKinds()[i].flashAt; }
  // Half a second into each clip of a join of all of them: where their pictures are judged.
  static std::vector<double> IntoEveryClip() {
    std::vector<double> times;
    double start = 0;
    for (size_t i = 0; i < ClipKinds().size(); start += Length(i), ++i)
      times.push_back(start + 0.5);
    return times;
  }
  static double Total() {
    double total = 0;
    for (size_t i = 0; i < ClipKinds().size(); ++i) total += Length(i);
    return total;
  }

  static std::string dir_;
  static std::vector<int> conversions_;
  static std::vector<std::string> logs_;
  static std::vector<std::string> intermediates_;
  static std::vector<double> lengths_;
  static std::vector<double> leads_;
};

std::string EncoderEndToEnd::dir_;
std::vector<int> EncoderEndToEnd::conversions_;
std::vector<std::string> EncoderEndToEnd::logs_;
std::vector<std::string> EncoderEndToEnd::intermediates_;
std::vector<double> EncoderEndToEnd::lengths_;
std::vector<double> EncoderEndToEnd::leads_;

const char* kMp4Options =
    "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:mbd=2:autoaspect -oac lavc -lavcopts "
    "acodec=aac:abitrate=128 -channels 2 -vf scale=320:240 -srate 48000";

TEST_F(EncoderEndToEnd, EveryKindOfInputKeepsTimingShapeAndOrientation) {
  for (size_t i = 0; i < ClipKinds().size(); ++i)
    ASSERT_EQ(conversions_[i], 0) << ClipKinds()[i].name << "\n" << logs_[i];
  const std::string joined = Join("joined.mp4", kMp4Options);
  const OutputAnalysis analysis = Analyse(joined, IntoEveryClip());
  EXPECT_EQ(analysis.decodeErrors, "");
  EXPECT_NEAR(analysis.probe.duration, Total(), 0.1);

  const std::vector<double>& flashes = analysis.flashes;
  const std::vector<double>& beeps = analysis.beeps;
  ASSERT_EQ(flashes.size(), ClipKinds().size());
  double start = 0;
  double stereoLevel = 0;
  size_t beep = 0;
  for (size_t i = 0; i < ClipKinds().size(); ++i) {
    const ClipKind& kind = ClipKinds()[i];
    SCOPED_TRACE(kind.name);
    // The clip made to start its sound early does, and keeps that sound.
    if (kind.soundLead > 0) {
      EXPECT_NEAR(leads_[i], kind.soundLead, 0.01) << "the clip's own lead";
    }
    // In its place and as long as it was: the flash comes where it should.
    EXPECT_NEAR(flashes[i], start + FlashAt(i), kFrame + 0.001);
    if (kind.sound) {
      ASSERT_LT(beep, beeps.size());
      EXPECT_NEAR(beeps[beep] - flashes[i], 0.0, 0.040) << "sound against picture";
      ++beep;
    } else if (beep < beeps.size()) {
      EXPECT_GT(beeps[beep], start + Length(i) - 0.05) << "silence for a clip without sound";
    }
    const PictureCheck picture = analysis.Picture(i);
    EXPECT_NEAR(picture.circleShape, 1.0, 0.05) << "circle stays round";
    EXPECT_TRUE(picture.markTopLeft) << "upright, not mirrored";
    EXPECT_NEAR(picture.circleLuma, 179, 6) << "video range";
    if (kind.interlaced) {
      EXPECT_LT(analysis.InterlacedShare(start, start + Length(i)), 0.25) << "combing left";
    }
    const double level = analysis.BeepLevel(start + FlashAt(i) - 0.1, start + FlashAt(i) + 0.3);
    if (kind.name == "plain") stereoLevel = level;
    if (kind.surround) {
      EXPECT_NEAR(level, stereoLevel - 3, 1.5) << "5.1 downmix level";
    }
    start += Length(i);
  }
  EXPECT_EQ(beep, beeps.size());
}

struct Container {
  std::string file;
  std::string profile;  // the shipped profile whose options the row takes, or
  std::string options;  // the options themselves
  std::string format;   // ffprobe's format name
  std::string video;
  std::string audio;
};

// One option line per output type, as the shipped profiles write them.
const std::vector<Container> kContainers = {
    {"out.avi", "",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
     "vbr=2:q=6 -channels 2 -vf scale=320:240 -srate 44100",
     "avi", "mpeg4", "mp3"},
    {"out.mpg", "",
     "-ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=1150:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=mp2:abitrate=224 -channels 2 -vf scale=320:240 -srate 44100",
     "mpeg", "mpeg1video", "mp2"},
    {"out.mp4", "",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:aspect=4/3 -oac lavc -lavcopts "
     "acodec=aac:abitrate=128 -channels 2 -vf scale=320:240 -srate 44100",
     "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac"},
    {"out.wmv", "WMV - Windows Media 8", "", "asf", "wmv2", "wmav2"},
    {"out.asf", "ASF - Advanced Systems Format", "", "asf", "wmv1", "wmav2"},
    {"out.mov", "",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac pcm -channels 2 -vf "
     "scale=320:240 -srate 48000",
     "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "pcm_s16le"},
    {"out.vob", "",
     "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=5000:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=ac3:abitrate=192 -channels 2 -vf scale=320:240 -srate 48000",
     "mpeg", "mpeg2video", "ac3"},
    {"mp3.asf", "",
     "-ovc lavc -lavcopts vcodec=msmpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
     "cbr:br=128 -channels 1 -vf scale=320:240 -srate 44100",
     "asf", "msmpeg4v3", "mp3"},
    {"out.flv", "",
     "-ovc lavc -lavcopts vcodec=flv:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
     "abr:br=128 -channels 2 -vf scale=320:240 -srate 44100",
     "flv", "flv1", "mp3"},
};

TEST_F(EncoderEndToEnd, JoinsIntoEveryOutputTypeThatDecodesCleanlyInSync) {
  for (size_t i = 0; i < ClipKinds().size(); ++i) ASSERT_EQ(conversions_[i], 0) << logs_[i];
  // Each clip's own offset between beep and flash, as decoded from the clip itself. ASF
  // cannot state a sound encoder's delay, so nothing in a WMV or ASF file would mend a
  // misplaced start: those outputs keep each clip's own offset within 20 ms at every join.
  // Every output meets the first type's offsets within 20 ms.
  std::vector<double> own;
  for (const ClipKind& kind : ClipKinds()) {
    if (!kind.sound) continue;
    const OutputAnalysis clip = Analyse(dir_ + kind.file);
    ASSERT_EQ(clip.flashes.size(), 1u) << kind.name;
    ASSERT_FALSE(clip.beeps.empty()) << kind.name;
    own.push_back(clip.beeps[0] - clip.flashes[0]);
  }
  std::vector<double> firstType;
  for (const Container& out : kContainers) {
    SCOPED_TRACE(out.file);
    const OutputAnalysis analysis =
        Analyse(Join(out.file, out.options.empty() ? ShippedProfileOptions(out.profile, "320:240")
                                                   : out.options));
    EXPECT_EQ(analysis.decodeErrors, "");
    EXPECT_EQ(analysis.probe.format, out.format);
    EXPECT_EQ(analysis.probe.video, out.video);
    EXPECT_EQ(analysis.probe.audio, out.audio);
    EXPECT_NEAR(analysis.probe.duration, Total(), 0.2);
    const std::vector<double>& flashes = analysis.flashes;
    const std::vector<double>& beeps = analysis.beeps;
    ASSERT_EQ(flashes.size(), ClipKinds().size());
    ASSERT_EQ(beeps.size(), own.size());
    size_t beep = 0;
    for (size_t i = 0; i < ClipKinds().size(); ++i) {
      if (!ClipKinds()[i].sound) continue;
      const double offset = beeps[beep] - flashes[i];
      EXPECT_NEAR(offset, 0.0, 0.040) << ClipKinds()[i].name;
      if (out.format == "asf") {
        EXPECT_NEAR(offset, own[beep], 0.020) << ClipKinds()[i].name << ": against the clip's own";
      }
      if (firstType.size() <= beep) firstType.push_back(offset);
      EXPECT_NEAR(offset, firstType[beep], 0.020)
          << ClipKinds()[i].name << ": against the first type";
      ++beep;
    }
    // Key pictures at most 2 s apart (60 at 30 a second), so players seek and start fast.
    int longest = 0, since = 0;
    for (const bool key : analysis.probe.keyPackets) {
      since = key ? 1 : since + 1;
      longest = std::max(longest, since);
    }
    EXPECT_LE(longest, 60);
  }
}

// An aspect chosen in the profile flags the output and shapes stay right when it is shown
// that way: a 320x240 frame shown at 16:9 has pixels 4:3 wide.
TEST_F(EncoderEndToEnd, AChosenAspectIsFlaggedAndShapesStayRound) {
  for (size_t i = 0; i < ClipKinds().size(); ++i) ASSERT_EQ(conversions_[i], 0) << logs_[i];
  const std::string file =
      Join("wide.mp4",
           "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:mbd=2:aspect=16/9 -oac lavc "
           "-lavcopts acodec=aac:abitrate=128 -channels 2 -vf scale=320:240 -srate 48000");
  const OutputAnalysis analysis = Analyse(file, IntoEveryClip());
  EXPECT_EQ(analysis.probe.sampleAspect, "4:3");
  EXPECT_EQ(analysis.probe.displayAspect, "16:9");
  for (size_t i = 0; i < ClipKinds().size(); ++i) {
    SCOPED_TRACE(ClipKinds()[i].name);
    const PictureCheck picture = analysis.Picture(i, 4.0 / 3);
    EXPECT_NEAR(picture.circleShape, 1.0, 0.05);
    EXPECT_TRUE(picture.markTopLeft);
    // Fitted once: bars only where the clip's shape differs from 16:9.
    EXPECT_NEAR(picture.contentWidth, ContentWidth(ClipKinds()[i].shape, 16.0 / 9, 320), 3.0);
    EXPECT_NEAR(picture.contentHeight, ContentHeight(ClipKinds()[i].shape, 16.0 / 9, 240), 3.0);
  }
}

// A DVD profile's aspect: the intermediates (720x480, as that profile converts) carry
// their clip's shape, and the join fits each clip once into the shape the output is shown
// at. A 16:9 clip fills a frame shown at 16:9, a 4:3 clip one shown at 4:3; bars appear
// only where the shapes differ. Without an aspect the frame's own shape (3:2) holds.
TEST_F(EncoderEndToEnd, AProfilesAspectFitsEachClipOnce) {
  std::vector<size_t> clips;  // a 16:9 clip, then a 4:3 one
  for (const char* name : {"non-square pixels", "plain"})
    for (size_t i = 0; i < ClipKinds().size(); ++i)
      if (ClipKinds()[i].name == name) clips.push_back(i);
  ASSERT_EQ(clips.size(), 2u);
  std::vector<std::string> temps;
  for (const size_t i : clips) {
    temps.push_back(dir_ + "temp/dvd" + std::to_string(i) + ".avi");
    std::string log;
    ASSERT_EQ(RunAsapi(ConversionArgs(dir_ + ClipKinds()[i].file, temps.back(), "720:480"), &log),
              0)
        << log;
  }
  const struct {
    const char* option;
    double shown;
  } joins[] = {{"aspect=16/9", 16.0 / 9}, {"aspect=4/3", 4.0 / 3}, {"autoaspect", 3.0 / 2}};
  for (const auto& join : joins) {
    SCOPED_TRACE(join.option);
    const std::string file = dir_ + "dvd-" + std::to_string(join.shown) + ".mp4";
    std::string log;
    ASSERT_EQ(
        RunAsapi(JoinArgs(temps, file,
                          std::string("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=3000:mbd=2:") +
                              join.option +
                              " -oac lavc -lavcopts acodec=aac:abitrate=128 -channels 2 "
                              "-vf scale=720:480 -srate 48000"),
                 &log),
        0)
        << log;
    std::vector<double> stillTimes;
    double start = 0;
    for (const size_t i : clips) {
      stillTimes.push_back(start + 0.5);
      start += Length(i);
    }
    const OutputAnalysis analysis = Analyse(file, stillTimes);
    for (size_t n = 0; n < clips.size(); ++n) {
      const ClipKind& kind = ClipKinds()[clips[n]];
      SCOPED_TRACE(kind.name);
      const PictureCheck picture = analysis.Picture(n, join.shown / 1.5);
      // Within 1 % of the frame: no bars where the shapes agree, and bars of the right size.
      EXPECT_NEAR(picture.contentWidth, ContentWidth(kind.shape, join.shown, 720), 7.2);
      EXPECT_NEAR(picture.contentHeight, ContentHeight(kind.shape, join.shown, 480), 4.8);
      EXPECT_NEAR(picture.circleShape, 1.0, 0.05);
      EXPECT_TRUE(picture.markTopLeft);
    }
  }
}

// The intermediate files cost no visible quality: the joined file is as close to its
// sources as one ffmpeg encode of the same sources with the same final settings. The
// sources are detailed moving test pictures of different sizes and rates.
TEST_F(EncoderEndToEnd, JoinKeepsTheQualityOfASinglePassEncode) {
  const ClipSpec specs[] = {{2.0, 320, 240, 25, true, 44100, 2, "-c:v libx264 -preset ultrafast"},
                            {2.0, 640, 360, 30, true, 48000, 2, "-c:v libx264 -preset ultrafast"},
                            {2.0, 480, 360, 24, false, 0, 0, "-c:v mpeg4 -q:v 2"}};
  std::vector<std::string> temps;
  std::string inputs, chains, concat;
  for (size_t n = 0; n < std::size(specs); ++n) {
    const std::string source =
        MakeClip(dir_ + "detail" + std::to_string(n) + (n == 2 ? ".avi" : ".mp4"), specs[n]);
    temps.push_back(dir_ + "temp/detail" + std::to_string(n) + ".avi");
    std::string log;
    ASSERT_EQ(RunAsapi(ConversionArgs(source, temps.back(), "320:240"), &log), 0) << log;
    inputs += " -i " + ShellQuote(source);
    chains += "[" + std::to_string(n) +
              ":v]scale=320:240:force_original_aspect_ratio=decrease,pad=320:240:(ow-iw)/2:(oh-"
              "ih)/2,setsar=1,fps=30[v" +
              std::to_string(n) + "];";
    concat += "[v" + std::to_string(n) + "]";
  }
  const std::string options =
      "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac pcm -channels 2 -vf "
      "scale=320:240 -srate 48000";
  const std::string ours = dir_ + "quality.avi";
  std::string log;
  ASSERT_EQ(RunAsapi(JoinArgs(temps, ours, options), &log), 0) << log;
  const std::string reference = dir_ + "reference.mkv";
  const std::string single = dir_ + "single.avi";
  RunCommand(
      "ffmpeg -nostdin -v error -y" + inputs + " -filter_complex " +
      ShellQuote(chains + concat + "concat=n=" + std::to_string(std::size(specs)) + ":v=1:a=0[v]") +
      " -map [v] -c:v ffv1 " + ShellQuote(reference));
  RunCommand("ffmpeg -nostdin -v error -y -i " + ShellQuote(reference) +
             " -c:v mpeg4 -b:v 800k -mbd 2 -g 250 " + ShellQuote(single));
  auto ssim = [&](const std::string& file) {
    // Pictures paired by number: both run at 30 a second.
    return std::atof(
        RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(file) + " -i " +
                   ShellQuote(reference) +
                   " -lavfi '[0:v]settb=1/30,setpts=N[a];[1:v]settb=1/30,setpts=N[b];[a][b]ssim' "
                   "-f null - 2>&1 | grep -o 'All:[0-9.]*' | cut -d: -f2")
            .c_str());
  };
  const double oursSsim = ssim(ours);
  const double singleSsim = ssim(single);
  std::printf("SSIM against the sources: joined %.4f, single ffmpeg encode %.4f\n", oursSsim,
              singleSsim);
  EXPECT_GT(oursSsim, 0.8);
  EXPECT_GE(oursSsim, singleSsim - 0.01);
}

// The disc profiles as shipped: what DVD and Video CD players expect of MPEG-1/2 video
// (NTSC's 29.97 frames a second, a key picture at least every 18), and the Video CD's
// 224 kbit/s sound.
TEST_F(EncoderEndToEnd, DiscProfilesGiveWhatTheirNamesPromise) {
  for (size_t i = 0; i < ClipKinds().size(); ++i) ASSERT_EQ(conversions_[i], 0) << logs_[i];
  const struct {
    const char* profile;
    const char* file;
    const char* audio;  // codec and bitrate of the sound
  } discs[] = {
      {"MPG - MPEG-1 VCD quality", "vcd.mpg", "mp2 224000"},
      {"MPG - MPEG-2 DVD quality", "dvd.mpg", "mp2 128000"},
      {"VOB - DVD", "dvd.vob", "ac3 192000"},
  };
  for (const auto& disc : discs) {
    SCOPED_TRACE(disc.profile);
    // A small frame keeps the test quick; the rest is as shipped.
    const OutputAnalysis analysis =
        Analyse(Join(disc.file, ShippedProfileOptions(disc.profile, "352:240")));
    const Probe& probe = analysis.probe;
    EXPECT_EQ(analysis.decodeErrors, "");
    EXPECT_EQ(probe.frameRate, "30000/1001");
    EXPECT_EQ(probe.audio + " " + probe.audioBitRate, disc.audio);
    int longest = 0, since = 0;
    for (const bool key : probe.keyPackets) {
      since = key ? 1 : since + 1;
      longest = std::max(longest, since);
    }
    EXPECT_GT(longest, 1);
    EXPECT_LE(longest, 18);
    EXPECT_NEAR(probe.duration, Total(), 0.2);
  }
}

}  // namespace
}  // namespace vuvide::test
