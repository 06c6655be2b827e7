// The command lines asapi.dll takes: the joiner's conversion and join lines and the option
// grammar of the profiles, and everything else refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/Arguments.h"

namespace vuvide::encoder {
namespace {

using Args = std::vector<std::string>;

// Splits at blanks, as the joiner's Windows-rule splitting does for names without blanks.
Args Split(const std::string& text) {
  // Walks from blank to blank and takes each non-empty span as one argument.
  Args args;
  size_t at = 0;
  while (at < text.size()) {
    const size_t blank = text.find(' ', at);
    const size_t end = blank == std::string::npos ? text.size() : blank;
    // An empty span between two blanks is skipped, so runs of blanks give no empty arguments.
    if (end > at) args.push_back(text.substr(at, end - at));
    // At the end of the text at moves one past the size, which ends the loop.
    at = end + 1;
  }
  return args;
}

TEST(ParseArguments, TakesTheConversionLine) {
  // One input before -o makes this a conversion line, which intermediate() reports.
  const Request r = ParseArguments(
      Split("/in/a.mp4 -o /t/0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480"));
  EXPECT_EQ(r.inputs, Args{"/in/a.mp4"});
  EXPECT_EQ(r.output, "/t/0.avi");
  EXPECT_TRUE(r.intermediate());
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  // -ofps 30 is kept as the ratio 30/1.
  EXPECT_EQ(r.frameRate, (Ratio{30, 1}));
}

TEST(ParseArguments, TakesTheJoinLinesTheOptionBuilderWrites) {
  // The three worked examples of the option builder, after the intermediates and "-o".
  const std::string head = "/t/0.avi /t/1.avi /t/2.avi -o /o/x.avi ";
  // head ends in a blank and each tail starts with one; Split drops the empty span between them.
  const Request mp3 = ParseArguments(
      Split(head + " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame "
                   "-lameopts vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"));
  EXPECT_EQ(mp3.inputs.size(), 3u);
  EXPECT_EQ(mp3.videoCodec, "mpeg4");
  // vbitrate=800 is read as kbit/s and stored as 800000 bit/s.
  EXPECT_EQ(mp3.videoBitrate, 800'000);
  EXPECT_EQ(mp3.macroblockDecision, 2);
  // autoaspect leaves aspect empty; only an explicit aspect fills it.
  EXPECT_FALSE(mp3.aspect);
  EXPECT_EQ(mp3.audioEncoder, AudioEncoder::Mp3Lame);
  EXPECT_EQ(mp3.lame.mode, LameMode::Vbr);
  EXPECT_EQ(mp3.lame.quality, 6);
  EXPECT_EQ(mp3.channels, 2);
  EXPECT_EQ(mp3.width, 640);
  EXPECT_EQ(mp3.sampleRate, 44100);
  EXPECT_FALSE(mp3.intermediate());

  const Request ac3 = ParseArguments(
      Split(head + " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:aspect=16:9 -oac lavc "
                   "-lavcopts acodec=ac3:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"));
  EXPECT_EQ(ac3.aspect, (Ratio{16, 9}));
  // The second -lavcopts is read for audio because it follows -oac lavc; the same option name
  // serves both encoders.
  EXPECT_EQ(ac3.audioEncoder, AudioEncoder::Lavc);
  EXPECT_EQ(ac3.audioCodec, "ac3");
  // abitrate=128 is in kbit/s, stored as 128000.
  EXPECT_EQ(ac3.audioBitrate, 128'000);

  const Request pcm = ParseArguments(
      Split(head + " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac pcm   "
                   "-channels 2 -vf scale=640:480 -srate 44100"));
  EXPECT_EQ(pcm.audioEncoder, AudioEncoder::Pcm);
}

TEST(ParseArguments, TakesTodaysCodecsInMencodersSpelling) {
  const std::string head = "/t/0.avi /t/1.avi -o /o/x.mp4 ";
  const std::string tail =
      " -oac lavc -lavcopts acodec=aac:abitrate=160 -channels 2 "
      "-vf scale=1920:1080 -srate 48000 -ofps 30000/1001";
  using Options = std::vector<std::pair<std::string, std::string>>;
  const Request h264 =
      ParseArguments(Split(head + "-ovc x264 -x264encopts crf=20:preset=medium:keyint=60" + tail));
  // -ovc x264 maps to libx264; keyint is renamed g while crf and preset keep their names, and with
  // crf and no bitrate videoBitrate stays empty.
  EXPECT_EQ(h264.videoCodec, "libx264");
  EXPECT_EQ(h264.videoOptions, (Options{{"crf", "20"}, {"preset", "medium"}, {"g", "60"}}));
  EXPECT_FALSE(h264.videoBitrate);
  EXPECT_EQ(h264.frameRate, (Ratio{30000, 1001}));
  // x264's bitrate is in kbit/s whatever its size.
  EXPECT_EQ(
      ParseArguments(Split(head + "-ovc x264 -x264encopts bitrate=20000" + tail)).videoBitrate,
      20'000'000);

  const Request vp9 = ParseArguments(
      Split(head + "-ovc lavc -lavcopts vcodec=libvpx-vp9:o=crf=30,cpu-used=3,row-mt=1:autoaspect" +
            tail));
  EXPECT_EQ(vp9.videoCodec, "libvpx-vp9");
  // o= carries comma-separated key=value pairs passed on to the codec, each split at its first =,
  // so o=crf=30 yields the pair crf and 30.
  EXPECT_EQ(vp9.videoOptions, (Options{{"crf", "30"}, {"cpu-used", "3"}, {"row-mt", "1"}}));
  EXPECT_FALSE(vp9.aspect);
}

TEST(ParseArguments, ReadsEveryValueTheShippedProfilesGive) {
  struct Case {
    std::string options;
    LameMode mode;
    int quality;
    int bitrate;
  };
  // Quality is 4 when only a bitrate is given, and bitrateK is 128 when only a quality is.
  const Case cases[] = {
      {"-lameopts vbr=2:q=0", LameMode::Vbr, 0, 128},
      {"-lameopts vbr=2:q=9", LameMode::Vbr, 9, 128},
      {"-lameopts abr:br=96", LameMode::Abr, 4, 96},
      {"-lameopts cbr:br=320", LameMode::Cbr, 4, 320},
      // MEncoder's numbered modes.
      {"-lameopts vbr=0:br=192", LameMode::Cbr, 4, 192},
      {"-lameopts vbr=3:br=160", LameMode::Abr, 4, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Request r = ParseArguments(
        Split("/t/0.avi -o /o/x.avi -ovc lavc -lavcopts vcodec=wmv2 -oac mp3lame " + c.options));
    EXPECT_EQ(r.lame.mode, c.mode);
    EXPECT_EQ(r.lame.quality, c.quality);
    EXPECT_EQ(r.lame.bitrateK, c.bitrate);
  }
  // The aspect may be a fraction with / or :, or a decimal; 1.7778 lies within 1e-3 of 16/9.
  for (const std::string aspect : {"4/3", "16/9", "16:9", "1.7778"}) {
    const Request r = ParseArguments(Split(
        "/t/0.avi -o /o/x.avi -ovc lavc -lavcopts vcodec=mpeg4:aspect=" + aspect + " -oac pcm"));
    // ASSERT ends the test here, since reading an empty aspect below is not allowed.
    ASSERT_TRUE(r.aspect) << aspect;
    EXPECT_NEAR(r.aspect->value(), aspect[0] == '4' ? 4.0 / 3 : 16.0 / 9, 1e-3) << aspect;
  }
  // A bitrate above 16000 is in bit/s, as MEncoder reads it.
  EXPECT_EQ(ParseArguments(Split("/t/0.avi -o /o/x.avi -ovc lavc -lavcopts "
                                 "vcodec=mpeg4:vbitrate=20000000 -oac pcm"))
                .videoBitrate,
            20'000'000);
  // A rational -ofps is kept as given for mpeg2video too.
  EXPECT_EQ(ParseArguments(Split("/t/0.avi -o /o/x.mpg -ovc lavc -lavcopts vcodec=mpeg2video "
                                 "-oac pcm -ofps 30000/1001"))
                .frameRate,
            (Ratio{30000, 1001}));
}

TEST(ParseArguments, KeepsAnyFileNameWhole) {
  // Names reach the encoder as single arguments; blanks, quotes and leading dashes stay.
  const Args args = {
      "-o",  "/in/-ovc a \"b\".mp4", "-o", "-o", "-oac", "mp3lame", "-ovc", "lavc", "-ofps", "30",
      "-vf", "scale=320:240"};
  // In this conversion line the leading -o and the name are both taken as inputs, and a conversion
  // takes only one.
  EXPECT_THROW(ParseArguments(args), ArgumentError);  // two inputs in a conversion

  const Args join = {"-o",        "/in/-ovc a \"b\".avi", "-o",   "-o", "-ovc", "lavc",
                     "-lavcopts", "vcodec=mpeg4",         "-oac", "pcm"};
  const Request r = ParseArguments(join);
  // Both the leading -o and the name with blanks, quotes and dashes reach inputs unchanged; the
  // output is the -o that follows the second -o.
  EXPECT_EQ(r.inputs, (Args{"-o", "/in/-ovc a \"b\".avi"}));
  EXPECT_EQ(r.output, "-o");
}

TEST(ParseArguments, RefusesWhatItDoesNotKnowNamingIt) {
  const std::string convert = "/in/a.mp4 -o /t/0.avi ";
  const std::string join = "/t/0.avi -o /o/x.avi -ovc lavc ";
  // The cases cover out-of-range values (q=11, br=1000, 0 or 9 channels), options that do not
  // match their encoder (-lameopts after -oac lavc, -x264encopts with -ovc lavc), missing -ovc,
  // -oac, input or -o, and malformed o= lists.
  const struct {
    std::string line;
    std::string named;  // what the reason must mention
  } cases[] = {
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480 -nosound", "-nosound"},
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480 -srate", "-srate"},
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf scale=:", "scale=:"},
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf scale=640", "scale=640"},
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf crop=320:240", "crop=320:240"},
      {convert + "-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480,harddup", "harddup"},
      {convert + "-oac mp3lame -ovc lavc -ofps abc -vf scale=640:480", "abc"},
      {convert + "-oac mp3lame -ovc xvid -ofps 30", "xvid"},
      {convert + "-oac faac -ovc lavc -ofps 30", "faac"},
      {convert + "-oac mp3lame -ofps 30", "-ovc"},
      {convert + "-ovc lavc -ofps 30", "-oac"},
      {"/in/a.mp4 /in/b.mp4 -o /t/0.avi -oac mp3lame -ovc lavc -ofps 30", "one input"},
      {"-o /t/0.avi -oac mp3lame -ovc lavc", "input"},
      {"/in/a.mp4 -oac mp3lame -ovc lavc", "-o"},
      {join + "-lavcopts vcodec=mpeg4:bogus=1 -oac pcm", "bogus=1"},
      {join + "-lavcopts vcodec=mpeg4:vbitrate=fast -oac pcm", "vbitrate=fast"},
      {join + "-lavcopts vcodec=mpeg4:vbitrate= -oac pcm", "vbitrate"},
      {join + "-lavcopts vcodec=mpeg4:mbd=3 -oac pcm", "mbd=3"},
      {join + "-lavcopts vcodec=mpeg4:aspect=wide -oac pcm", "aspect=wide"},
      {join + "-lavcopts vcodec=mpeg4 -oac mp3lame -lameopts vbr=2:q=11", "q=11"},
      {join + "-lavcopts vcodec=mpeg4 -oac mp3lame -lameopts vbr=2:q=6:mode=3", "mode=3"},
      {join + "-lavcopts vcodec=mpeg4 -oac mp3lame -lameopts cbr:br=1000", "br=1000"},
      {join + "-lavcopts vcodec=mpeg4 -oac lavc -lameopts cbr:br=128", "-lameopts"},
      {join + "-lavcopts vcodec=mpeg4 -oac pcm -lavcopts acodec=mp2", "acodec"},
      {join + "-lavcopts vcodec=mpeg4 -oac pcm -channels 0", "-channels"},
      {join + "-lavcopts vcodec=mpeg4 -oac pcm -channels 9", "-channels"},
      {join + "-lavcopts vcodec=mpeg4 -oac pcm -srate 44.1k", "44.1k"},
      {"/t/0.avi -o /o/x.avi -ovc lavc -lavcopts vbitrate=800 -oac pcm", "vcodec"},
      {"/t/0.avi -o /o/x.mp4 -ovc x264 -x264encopts crf=20:subq=7 -oac pcm", "subq=7"},
      {"/t/0.avi -o /o/x.mp4 -ovc x264 -x264encopts crf= -oac pcm", "crf="},
      {"/t/0.avi -o /o/x.mp4 -ovc x264 -x264encopts bitrate=fast -oac pcm", "bitrate=fast"},
      {"/t/0.avi -o /o/x.mp4 -ovc lavc -x264encopts crf=20 -oac pcm", "-ovc x264"},
      {"/t/0.avi -o /o/x.mp4 -ovc x264 -lavcopts vcodec=mpeg4 -oac pcm", "-ovc lavc"},
      {join + "-lavcopts vcodec=libx265:o=crf -oac pcm", "o=crf"},
      {join + "-lavcopts vcodec=libx265:o=crf=2,,preset=fast -oac pcm", "key=value"},
      {"/t/0.avi -o /o/x.avi -ovc lavc -lavcopts o=crf=20 -oac pcm", "vcodec"},
  };
  // Each line must throw an ArgumentError whose message contains named; a line that parses is
  // reported as accepted, and the loop goes on to the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseArguments(Split(c.line));
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST(ContainerFor, FollowsTheOutputsExtensionInAnyCase) {
  const struct {
    const char* path;
    const char* codec;
    const char* container;
  } cases[] = {
      {"/o/x.avi", "mpeg4", "avi"},
      {"/o/x.AVI", "mpeg4", "avi"},
      {"/o/x.mpg", "mpeg1video", "mpeg"},
      {"/o/x.mpeg", "mpeg1video", "mpeg"},
      {"/o/x.mpg", "mpeg2video", "vob"},
      {"/o/x.vob", "mpeg2video", "vob"},
      {"/o/x.mp4", "mpeg4", "mp4"},
      {"/o/x.mov", "mpeg4", "mov"},
      {"/o/x.wmv", "wmv2", "asf"},
      {"/o/x.asf", "wmv1", "asf"},
      {"/o/x.flv", "flv", "flv"},
      {"/o/x.webm", "libvpx-vp9", "webm"},
      {"/o/x.MKV", "libsvtav1", "matroska"},
      {"/o/x.ogv", "mpeg4", ""},
      {"/o/x", "mpeg4", ""},
      {"/o.avi/x", "mpeg4", ""},
  };
  // The container follows the extension in any case, but .mpg picks mpeg or vob by codec; an
  // unknown extension, no extension, or a dot only in the folder name gives the empty string.
  for (const auto& c : cases)
    EXPECT_EQ(ContainerFor(c.path, c.codec), c.container) << c.path << " " << c.codec;
}

}  // namespace
}  // namespace vuvide::encoder
