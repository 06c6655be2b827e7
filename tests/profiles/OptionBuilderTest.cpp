// The option builder over a selection and a profile path: the documented examples
// byte for byte and the edge cases, as one table.
#include <gtest/gtest.h>

#include <functional>

#include "profiles/Footage.h"
#include "profiles/OptionBuilder.h"
#include "tests/profiles/ExampleProfile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

// The selection as loading the profile at path leaves it, in list mode.
OutputSelection Loaded(const std::string& path) {
  OutputSelection selection;
  selection.choosers = ReadProfile(path).settings;
  return selection;
}

// Sets both the index and the text a user pick would leave. An index of -1 clears the text to
// empty. An index past the choices makes at() throw std::out_of_range and fails the test. For
// example, Select(s, Setting::AudioCodec, 1) gives text "ac3" in the extended example.
void Select(OutputSelection& selection, Setting setting, int index) {
  // The reference is written through, so the change lands in the selection the caller passed in.
  ChooserState& state = selection[setting];
  state.selected = index;
  state.text = index >= 0 ? state.choices.at(static_cast<std::size_t>(index)) : "";
}

// One row of the table. change edits the loaded selection, frameSize and options are the expected
// results, and noProfile makes the builder read a profile path that was never written.
struct Case {
  const char* name;
  std::function<void(OutputSelection&)> change;
  const char* frameSize;
  const char* options;
  bool noProfile = false;
};

TEST(OptionBuilderTest, Table) {
  // Each test gets its own application directory, so profile files written here never leak into
  // another test.
  TempAppDir app;
  // write returns the full path of the file it wrote, which both builder calls take.
  const std::string profile = app.write("Profiles/Example.bpf", ExtendedProfile());
  // Never written, so the builder finds no file at this path; the noProfile row shows what comes
  // out then.
  const std::string missing = app.path() + "Profiles/Missing.bpf";
  // Audio codec choices of the extended example: 0 MP3, 1 ac3, 2 PCM, 3 MP2, 4 mp2.
  const Case cases[] = {
      {"example as loaded", [](OutputSelection&) {}, "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"},
      {"example with ac3, 128 and 16:9",
       [](OutputSelection& s) {
         // Codec 1 is ac3, bitrate choice 0 gives abitrate=128 and aspect choice 1 gives
         // aspect=16:9, replacing autoaspect.
         Select(s, Setting::AudioCodec, 1);
         Select(s, Setting::AudioBitrate, 0);
         Select(s, Setting::Aspect, 1);
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:aspect=16:9 -oac lavc -lavcopts "
       "acodec=ac3:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"},
      {"example with PCM: three blanks",
       [](OutputSelection& s) { Select(s, Setting::AudioCodec, 2); }, "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac pcm   -channels 2 -vf "
       "scale=640:480 -srate 44100"},
      {"nothing selected, no profile", [](OutputSelection& s) { s = OutputSelection{}; }, "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac lavc -lavcopts "
       "acodec=ac3:abitrate= -channels 2 -vf scale=640:480 -srate ",
       true},
      {"aspect none selected", [](OutputSelection& s) { Select(s, Setting::Aspect, -1); },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:aspect=16:9 -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP2 with 160 gives 128",
       [](OutputSelection& s) {
         // Choice 3 has the caption MP2 in capitals; the typed 160 is expected to go out as 128.
         Select(s, Setting::AudioCodec, 3);
         s[Setting::AudioBitrate].text = "160";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP2 with 128 stays",
       [](OutputSelection& s) {
         // Exactly 128 is at the limit and is not changed.
         Select(s, Setting::AudioCodec, 3);
         s[Setting::AudioBitrate].text = "128";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP2 with 96 stays",
       [](OutputSelection& s) {
         // Below the limit, 96 goes out unchanged.
         Select(s, Setting::AudioCodec, 3);
         s[Setting::AudioBitrate].text = "96";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=96 -channels 2 -vf scale=640:480 -srate 44100"},
      {"caption mp2 in small letters: no limit",
       [](OutputSelection& s) {
         // Choice 4 has the caption "mp2" in small letters; its 160 goes out unchanged, so the
         // limit is tied to the caption "MP2" alone.
         Select(s, Setting::AudioCodec, 4);
         s[Setting::AudioBitrate].text = "160";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=160 -channels 2 -vf scale=640:480 -srate 44100"},
      {"another codec: no limit",
       [](OutputSelection& s) {
         // ac3 keeps 192, so the limit is tied to the MP2 codec alone.
         Select(s, Setting::AudioCodec, 1);
         s[Setting::AudioBitrate].text = "192";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=ac3:abitrate=192 -channels 2 -vf scale=640:480 -srate 44100"},
      // Not a whole number: the text goes out as it is (the dialog's OK never lets it
      // through; only the close box can leave it).
      {"MP2 with a text that is not a number",
       [](OutputSelection& s) {
         // "192k" goes out as typed, not limited to 128.
         Select(s, Setting::AudioCodec, 3);
         s[Setting::AudioBitrate].text = "192k";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=192k -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP2 with a number beyond 32 bits",
       [](OutputSelection& s) {
         // This number is too large for a 32-bit int, and it also goes out as typed rather than
         // being limited.
         Select(s, Setting::AudioCodec, 3);
         s[Setting::AudioBitrate].text = "99999999999";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
       "acodec=mp2:abitrate=99999999999 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP3 with abr and no ABR/CBR choice",
       [](OutputSelection& s) {
         // Choice 1 is abr. The ABR/CBR pick and its text are cleared, yet br=224 is still
         // expected.
         Select(s, Setting::Mp3Encode, 1);
         Select(s, Setting::AbrCbrBitrate, -1);
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "abr:br=224 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP3 with cbr: the choice's token, never the typed text",
       [](OutputSelection& s) {
         // Choice 2 is cbr and ABR/CBR choice 0 gives br=128. The typed 999 is ignored because the
         // token comes from the choice.
         Select(s, Setting::Mp3Encode, 2);
         Select(s, Setting::AbrCbrBitrate, 0);
         s[Setting::AbrCbrBitrate].text = "999";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "cbr:br=128 -channels 2 -vf scale=640:480 -srate 44100"},
      {"MP3 mode none selected is vbr",
       [](OutputSelection& s) {
         // With no mode picked, vbr options are expected. With no quality picked, the expected q
         // stays 6.
         Select(s, Setting::Mp3Encode, -1);
         Select(s, Setting::VbrQuality, -1);
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"},
      {"manual size, empty width and height", [](OutputSelection& s) { s.manualSize = true; }, ":",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=: -srate 44100"},
      {"manual size as typed",
       [](OutputSelection& s) {
         // In manual mode the width and height texts go out unchecked: "320" and "x" give
         // scale=320:x.
         s.manualSize = true;
         s.widthText = "320";
         s.heightText = "x";
       },
       "320:x",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=320:x -srate 44100"},
      {"width and height unused in list mode",
       [](OutputSelection& s) {
         // These texts are set but list mode keeps the chosen 640:480.
         s.widthText = "320";
         s.heightText = "200";
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
       "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"},
      {"free texts go out as typed",
       [](OutputSelection& s) {
         // A negative bitrate goes out as typed. An empty sample rate leaves "-srate " with
         // nothing after it, and PCM adds the three blanks seen in its row.
         s[Setting::VideoBitrate].text = "-5";
         s[Setting::SampleRate].text = "";
         Select(s, Setting::AudioCodec, 2);
       },
       "640:480",
       " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=-5:mbd=2:autoaspect -oac pcm   -channels 2 -vf "
       "scale=640:480 -srate "},
  };
  // Every row starts from a freshly loaded selection, so one row's changes never reach the next.
  for (const Case& c : cases) {
    // Tags any failure with the row's name, since all rows share these lines.
    SCOPED_TRACE(c.name);
    OutputSelection selection = Loaded(profile);
    c.change(selection);
    // Only the noProfile row builds against the missing file.
    const std::string& path = c.noProfile ? missing : profile;
    EXPECT_EQ(GetFrameSize(selection, path), c.frameSize);
    EXPECT_EQ(BuildJoinOptions(selection, path), c.options);
  }
}

// The profile is rewritten between builds while the selection stays the same, to show which parts
// are read from the file at build time.
TEST(OptionBuilderTest, TokensAreReadAfreshFromTheProfile) {
  TempAppDir app;
  // A mode whose choice 0 is not "vbr" gives ABR/CBR options although the dialog shows
  // the quality chooser for choice 0; tokens follow the file as it is at build time.
  std::string text = kExampleProfile;
  // Only the value is changed, to abr; the caption stays "vbr". If the text were not found, find
  // would return npos and replace would throw.
  const std::string from = "Caption0=vbr\nvalue0=vbr\n";
  text.replace(text.find(from), from.size(), "Caption0=vbr\nvalue0=abr\n");
  const std::string path = app.write("Profiles/P.bpf", text);
  // Loaded once and const. The same selection is reused after the file is rewritten below.
  const OutputSelection selection = Loaded(path);
  // The loaded mode is choice 0, whose token is now abr, so abr:br=224 comes out where vbr options
  // were before.
  EXPECT_EQ(
      BuildJoinOptions(selection, path),
      " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
      "abr:br=224 -channels 2 -vf scale=640:480 -srate 44100");
  // The rewritten file has only value lines. The codec, size, quality and channel tokens then
  // follow this file: wmv2, 320:240, q=2 and 1. The typed vbitrate 800 and srate 44100 still come
  // from the selection.
  app.write("Profiles/P.bpf",
            "[Video Codec]\nvalue0=wmv2\n[Video Size]\nvalue0=320:240\n[MP3 Encode]\nvalue0=vbr\n"
            "[VBR Quality]\nvalue0=2\n[Channels]\nvalue0=1\n");
  EXPECT_EQ(GetFrameSize(selection, path), "320:240");
  EXPECT_EQ(BuildJoinOptions(selection, path),
            " -ovc lavc -lavcopts vcodec=wmv2:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
            "vbr=2:q=2 -channels 1 -vf scale=320:240 -srate 44100");
}

// The shipped profiles of today's codecs as loaded, and with choices changed: MEncoder's
// spelling for each codec, quality or bitrate, and the size and rate of the footage.
TEST(OptionBuilderTest, TodaysCodecsFollowTheFootage) {
  // These are the profiles kept in the source tree, not temp copies, so their contents fix the
  // expected tokens.
  const std::string shipped = SourceDir() + "/profiles/shipped/";
  Footage footage;
  // The first input is portrait and the largest input is 4K landscape, so a result that follows
  // "first" and one that follows "largest" differ.
  footage.firstWidth = 1080;  // a phone clip held upright
  footage.firstHeight = 1920;
  footage.largestWidth = 3840;
  footage.largestHeight = 2160;
  // An exact fraction, expected to reach -ofps unchanged.
  footage.firstRate = "30000/1001";
  // The audio part shared by the AAC profiles; the rows join it between the video and -vf parts.
  const std::string audio = " -oac lavc -lavcopts acodec=aac:abitrate=160 -channels 2 ";
  const std::string opus = " -oac lavc -lavcopts acodec=libopus:abitrate=128 -channels 2 ";
  const struct {
    const char* what;
    const char* profile;
    std::function<void(OutputSelection&)> change;
    Footage footage;
    const char* frameSize;
    const char* frameRate;
    std::string options;
  } cases[] = {
      {"H.264 as loaded", "MP4 - H.264 + AAC.bpf", [](OutputSelection&) {}, footage, "1080:1920",
       "30000/1001",
       " -ovc x264 -x264encopts crf=20:preset=medium" + audio +
           "-vf scale=1080:1920 -srate 48000 -ofps 30000/1001"},
      {"H.264 by bitrate, largest input, 25 fps, faster", "MP4 - H.264 + AAC.bpf",
       [](OutputSelection& s) {
         // Quality choice 3 switches to a bitrate, size choice 1 is the largest input, rate choice
         // 3 is 25 and speed choice 0 is veryfast, as the expected options show.
         Select(s, Setting::VideoQuality, 3);
         Select(s, Setting::VideoSize, 1);
         Select(s, Setting::FrameRate, 3);
         Select(s, Setting::EncoderSpeed, 0);
       },
       footage, "3840:2160", "25",
       " -ovc x264 -x264encopts bitrate=8000:preset=veryfast" + audio +
           "-vf scale=3840:2160 -srate 48000 -ofps 25"},
      {"H.265 small file at 720p", "MP4 - H.265 + AAC.bpf",
       [](OutputSelection& s) {
         // Quality 2 gives crf=30 and size 5 gives 1280:720 here.
         Select(s, Setting::VideoQuality, 2);
         Select(s, Setting::VideoSize, 5);
       },
       footage, "1280:720", "30000/1001",
       " -ovc lavc -lavcopts vcodec=libx265:o=crf=30,preset=fast:autoaspect" + audio +
           "-vf scale=1280:720 -srate 48000 -ofps 30000/1001"},
      {"VP9 by bitrate", "WebM - VP9 + Opus.bpf",
       [](OutputSelection& s) { Select(s, Setting::VideoQuality, 3); }, footage, "1080:1920",
       "30000/1001",
       " -ovc lavc -lavcopts vcodec=libvpx-vp9:vbitrate=5000:o=cpu-used=3,row-mt=1:autoaspect" +
           opus + "-vf scale=1080:1920 -srate 48000 -ofps 30000/1001"},
      {"AV1, a first input without a picture: the largest stands in", "MKV - AV1 + Opus.bpf",
       [](OutputSelection&) {}, Footage{0, 0, 640, 360, ""}, "640:360", "30",
       " -ovc lavc -lavcopts vcodec=libsvtav1:o=crf=30,preset=8:autoaspect" + opus +
           "-vf scale=640:360 -srate 48000 -ofps 30"},
      {"manual size wins over the footage", "MP4 - H.264 + AAC.bpf",
       [](OutputSelection& s) {
         // Manual texts replace the footage's 1080:1920. The rate still follows the footage.
         s.manualSize = true;
         s.widthText = "800";
         s.heightText = "600";
       },
       footage, "800:600", "30000/1001",
       " -ovc x264 -x264encopts crf=20:preset=medium" + audio +
           "-vf scale=800:600 -srate 48000 -ofps 30000/1001"},
  };
  // Each row loads its own shipped profile and checks the size, the rate, the full options and the
  // conversion part against it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string profile = shipped + c.profile;
    OutputSelection selection = Loaded(profile);
    c.change(selection);
    EXPECT_EQ(GetFrameSize(selection, profile, c.footage), c.frameSize);
    EXPECT_EQ(GetFrameRate(selection, profile, c.footage), c.frameRate);
    EXPECT_EQ(BuildJoinOptions(selection, profile, c.footage), c.options);
    // The conversion encodes the pictures with exactly the join's video options.
    EXPECT_EQ(BuildConversionVideoOptions(selection, profile, c.footage),
              c.options.substr(0, c.options.find(" -oac ")));
    // In every case the size or the rate follows the footage.
    EXPECT_TRUE(FollowsFootage(selection, profile));
  }
  // Older profiles keep 30 frames a second and need no probe.
  const std::string older = shipped + "MP4 - MPEG-4 + AAC.bpf";
  // The older profile answers 30 although the footage says 30000/1001.
  EXPECT_EQ(GetFrameRate(Loaded(older), older, footage), "30");
  EXPECT_FALSE(FollowsFootage(Loaded(older), older));
  // Their conversion writes the intermediate format.
  EXPECT_EQ(BuildConversionVideoOptions(Loaded(older), older, footage), "");
}

TEST(OptionBuilderTest, FootageOfTheInputs) {
  // Entries are width, height and rate. The second entry has no picture.
  const Footage footage =
      FootageOf({{640, 480, "25"}, {0, 0, ""}, {1080, 1920, "30"}, {1920, 1080, ""}});
  EXPECT_EQ(footage.firstWidth, 640);
  EXPECT_EQ(footage.firstHeight, 480);
  EXPECT_EQ(footage.firstRate, "25");
  // The most pixels, the first of equals.
  EXPECT_EQ(footage.largestWidth, 1080);
  EXPECT_EQ(footage.largestHeight, 1920);
  // With no inputs the largest size stays 0.
  EXPECT_EQ(FootageOf({}).largestWidth, 0);
}

}  // namespace
}  // namespace vuvide::test
