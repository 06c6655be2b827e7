// asapi.dll as the joiner sees it: status lines while it works, exit status 0 only for a
// finished output, and on failure a last line that says what went wrong with which file,
// with nothing left under the output's name (nor beside it), whether it failed or was
// stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/JobCommands.h"
#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// The text after the last line end must be empty: nothing follows the reason.
bool EndsWithTheReason(const std::string& output, const std::string& reason) {
  return output.size() >= reason.size() + 1 &&
         output.compare(output.size() - reason.size() - 1, reason.size() + 1, reason + "\n") == 0;
}

class EncoderProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = (fs::temp_directory_path() / ("vuvide-encoder-process-" + std::to_string(getpid())))
               .string() +
           "/";
    fs::create_directories(dir_ + "in");
    ClipSpec clip;
    clip.seconds = 2;
    clip_ = MakeClip(dir_ + "in/clip.mp4", clip);
    ClipSpec longer;
    longer.seconds = 12;
    long_ = MakeClip(dir_ + "in/long.mp4", longer);
    song_ = dir_ + "in/song.mp3";
    RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=1 " + ShellQuote(song_));
    text_ = dir_ + "in/notes.avi";
    std::ofstream(text_) << "These are not pictures.\n";
    // The first half of a 10 s MP4 whose header (at the front) declares all of it, as a
    // download or copy that stopped halfway leaves it: cut where the picture at 5 s starts.
    ClipSpec whole;
    whole.seconds = 10;
    whole.audio = false;
    whole.extraArgs = "-c:v mpeg4 -q:v 5 -movflags +faststart";
    const std::string full = MakeClip(dir_ + "in/whole.mp4", whole);
    cut_ = dir_ + "in/cut.mp4";
    RunCommand("head -c \"$(ffprobe -v error -show_entries packet=pts_time,pos -of csv=p=0 " +
               ShellQuote(full) + " | awk -F, '$1 >= 5 { print $2; exit }')\" " + ShellQuote(full) +
               " > " + ShellQuote(cut_));
  }
  static void TearDownTestSuite() {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  void SetUp() override {
    out_ = dir_ + "out/";
    fs::remove_all(out_);
    fs::create_directories(out_);
  }

  std::vector<std::string> OutFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string dir_, clip_, long_, song_, text_, cut_;
  std::string out_;
};

std::string EncoderProcess::dir_, EncoderProcess::clip_, EncoderProcess::long_,
    EncoderProcess::song_, EncoderProcess::text_, EncoderProcess::cut_;

const char* kJoin =
    "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac lavc -lavcopts "
    "acodec=ac3:abitrate=128 -channels 2 -vf scale=320:240 -srate 48000";

TEST_F(EncoderProcess, WorksAsTheJoinerReadsIt) {
  // The output appears under its name when the run completes, and only then (a name that
  // is taken meanwhile is never replaced: the job places the file then).
  const std::string output = out_ + "0.avi";
  std::string log;
  ASSERT_EQ(RunAsapi(ConversionArgs(clip_, output, "320:240"), &log), 0) << log;
  EXPECT_EQ(OutFolder(), std::vector<std::string>{"0.avi"});
  const OutputAnalysis analysis = Analyse(output);
  EXPECT_EQ(analysis.decodeErrors, "");
  EXPECT_NEAR(analysis.probe.duration, 2.0, 0.05);

  // A status line per picture, in MEncoder's form, each ending in a carriage return; the
  // figure is the seconds of the input done, up to its whole length.
  std::vector<double> figures;
  for (size_t at = log.find("Pos:"); at != std::string::npos; at = log.find("Pos:", at + 1)) {
    const size_t end = log.find('\r', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    figures.push_back(std::atof(line.substr(4, line.find('s') - 4).c_str()));
  }
  ASSERT_GE(figures.size(), 40u);
  EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()));
  EXPECT_NEAR(figures.back(), 2.0, 0.05);
  EXPECT_EQ(log.find("Cannot"), std::string::npos);
}

TEST_F(EncoderProcess, FailuresNameTheFileAndLeaveNothingBehind) {
  const std::string avi = out_ + "out.avi";
  const struct Case {
    std::string what;
    std::vector<std::string> args;
    int code;
    std::string reason;
  } cases[] = {
      {"missing input", ConversionArgs(dir_ + "in/missing.mp4", avi, "320:240"), 2,
       "Cannot read \"" + dir_ + "in/missing.mp4\": No such file or directory"},
      {"sound only", ConversionArgs(song_, avi, "320:240"), 2,
       "\"" + song_ + "\" has no video to convert"},
      {"not a media file", ConversionArgs(text_, avi, "320:240"), 2,
       "Cannot read \"" + text_ + "\": Invalid data found when processing input"},
      {"a file cut off halfway", ConversionArgs(cut_, avi, "320:240"), 2,
       "Cannot read \"" + cut_ +
           "\": it ends after 5.0 s of its 10.0 s; the file is cut off or "
           "damaged"},
      {"a missing second input of a join", JoinArgs({clip_, dir_ + "in/1.avi"}, avi, kJoin), 2,
       "Cannot read \"" + dir_ + "in/1.avi\": No such file or directory"},
      {"unknown option", JoinArgs({clip_}, avi, std::string(kJoin) + " -bogus 1"), 1,
       "Cannot make \"" + avi + "\": unknown option \"-bogus\""},
      {"unknown video codec",
       JoinArgs({clip_}, avi,
                "-ovc lavc -lavcopts vcodec=nosuch:vbitrate=800 -oac pcm -vf scale=320:240"),
       1, "Cannot encode \"" + avi + "\": no video codec is called \"nosuch\""},
      {"a sample rate the codec cannot take",
       JoinArgs({clip_}, avi,
                "-ovc lavc -lavcopts vcodec=mpeg4 -oac lavc -lavcopts acodec=ac3:abitrate=128 "
                "-vf scale=320:240 -srate 22050"),
       3,
       "Cannot encode \"" + avi +
           "\": audio codec ac3 takes the sample rates 48000, 44100, 32000 Hz, not 22050"},
      {"an output type it cannot tell", JoinArgs({clip_}, out_ + "out.ogv", kJoin), 1,
       "Cannot make \"" + out_ +
           "out.ogv\": its name does not end in .avi, .mpg, .mp4, .wmv, .mov, .vob, .asf, .flv, "
           ".webm or .mkv"},
      {"missing output folder", ConversionArgs(clip_, out_ + "gone/0.avi", "320:240"), 3,
       "Cannot write \"" + out_ + "gone/0.avi\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(out_ + "out.avi") << "an older file";
    std::string log;
    EXPECT_EQ(RunAsapi(c.args, &log), c.code) << log;
    EXPECT_EQ(LastReasonLine(log), c.reason);
    EXPECT_TRUE(EndsWithTheReason(log, c.reason)) << log;
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"out.avi"});
    std::ifstream kept(out_ + "out.avi");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an older file");
  }
}

TEST_F(EncoderProcess, AnUnwritableFolderIsNamedWithTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  fs::permissions(out_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string log;
  EXPECT_EQ(RunAsapi(ConversionArgs(clip_, out_ + "0.avi", "320:240"), &log), 3);
  fs::permissions(out_, fs::perms::owner_all);
  EXPECT_EQ(LastReasonLine(log), "Cannot write \"" + out_ + "0.avi\": Permission denied");
  EXPECT_TRUE(OutFolder().empty());
}

TEST_F(EncoderProcess, AFailedWriteNamesTheSystemsReasonAndKeepsTheOldOutput) {
  // A file size limit makes a write fail midway, as a full disk does.
  const std::string output = out_ + "joined.avi";
  std::ofstream(output) << "an older file";
  std::string command = "ulimit -f 64; trap '' XFSZ; " + ShellQuote(BuiltAppDir() + "/asapi.dll");
  for (const auto& arg : JoinArgs({long_}, output, kJoin)) command += " " + ShellQuote(arg);
  std::string log;
  EXPECT_EQ(RunCommandStatus(command + " 2>&1", &log), 3) << log;
  EXPECT_EQ(LastReasonLine(log), "Cannot write \"" + output + "\": File too large");
  EXPECT_EQ(OutFolder(), std::vector<std::string>{"joined.avi"});
  std::ifstream kept(output);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "an older file");
}

TEST_F(EncoderProcess, AStoppedRunLeavesNothing) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string asapi = BuiltAppDir() + "/asapi.dll";
    std::vector<std::string> args = {asapi};
    for (const auto& arg : ConversionArgs(long_, out_ + "0.avi", "1280:960")) args.push_back(arg);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    // Stop it once it is writing.
    std::string seen;
    char buffer[4096];
    while (seen.find("Pos:") == std::string::npos) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
    }
    kill(child, signal);
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_TRUE(OutFolder().empty());
  }
}

}  // namespace
}  // namespace vuvide::test
