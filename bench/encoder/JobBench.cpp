// How to run: build the project, then
//   build/bench/encoder/bench_encoder_job [seconds-per-input] [rounds]
// (VUVIDE_APPDIR may name another program folder). A whole job as the window runs it (one
// asapi.dll run per input, one at a time, then the join) against one ffmpeg run that scales,
// pads, concatenates and encodes the same two inputs with the concat filter, and against
// melt, to the same final settings (the MP4 profile as shipped), in alternating order.
// Goals: ours / ffmpeg <= 1.2, ours / melt < 1.0. Then the same job at 1920x1080: the peak
// memory of asapi.dll and the size of the intermediate files per minute.
#include <cstdio>
#include <map>

#include "bench/encoder/BenchCommon.h"
#include "encoder/Arguments.h"
#include "tests/support/Clips.h"

using namespace vuvide;
using namespace vuvide::bench;

namespace {

// The shipped profile that all three sides aim at; ProfilePath turns this name into the path of
// its profile file, and every setting below is read from it.
const char* kProfile = "MP4 - MPEG-4 + AAC";

// Settings worked out once per input set and shared by RunOurs, RunFfmpeg and RunMelt, so that all
// three encode to the same size, codecs, bitrates and sample rate.
struct Job {
  std::vector<std::string> inputs;
  std::string frameSize;
  std::string options;
  encoder::Request settings;  // the options taken apart
  // Copied from the parsed settings by MakeJob; they stay 0 only on a Job built by hand.
  int width = 0;
  int height = 0;
};

// Loads the profile, with an optional frame size such as "1920:1080" (empty keeps the profile's
// own), and derives the conversion frame size and the join options. It then runs those options
// through the encoder's own argument parser, with placeholder names "in" and "out.mp4", so that
// the ffmpeg and melt command lines use the values asapi.dll itself would read.
Job MakeJob(const std::vector<std::string>& inputs, const std::string& size = "") {
  Job job;
  job.inputs = inputs;
  const std::string profile = ProfilePath(kProfile);
  const OutputSelection selection = LoadProfile(profile, size);
  job.frameSize = GetFrameSize(selection, profile);
  job.options = BuildJoinOptions(selection, profile);
  job.settings = encoder::ParseArguments(test::JoinArgs({"in"}, "out.mp4", job.options));
  // The output size comes from the parsed join options, not from the frame size string, so it is
  // whatever the join would write.
  job.width = *job.settings.width;
  job.height = *job.settings.height;
  return job;
}

// Totals over every asapi.dll run of one job: wall and processor seconds summed, peak memory as
// the largest single run, intermediate bytes summed over the inputs.
struct Ours {
  double seconds = 0;
  double cpuSeconds = 0;
  long peakKb = 0;
  double intermediateBytes = 0;
};

// One conversion per input into dir/0.avi, dir/1.avi and so on, strictly one after another, then
// one join into dir/ours.mp4. The intermediates are deleted at the end, but ours.mp4 stays for the
// duration check in main.
Ours RunOurs(const Job& job, const std::filesystem::path& dir) {
  Ours ours;
  std::vector<std::string> temps;
  for (size_t i = 0; i < job.inputs.size(); ++i) {
    temps.push_back((dir / (std::to_string(i) + ".avi")).string());
    const RunResult run = RunProgram(Conversion(job.inputs[i], temps.back(), job.frameSize));
    ours.seconds += run.seconds;
    ours.cpuSeconds += run.cpuSeconds;
    // The runs never overlap, so the job's peak is the highest peak of any one process, not a sum.
    ours.peakKb = std::max(ours.peakKb, run.peakKb);
    // Measured here because the intermediates are removed once the join has read them.
    ours.intermediateBytes += static_cast<double>(std::filesystem::file_size(temps.back()));
  }
  const RunResult run = RunProgram(Join(temps, (dir / "ours.mp4").string(), job.options));
  ours.seconds += run.seconds;
  ours.cpuSeconds += run.cpuSeconds;
  ours.peakKb = std::max(ours.peakKb, run.peakKb);
  for (const auto& temp : temps) std::filesystem::remove(temp);
  return ours;
}

// Integer division truncates, for example 1499999 bits per second gives "1499k".
std::string Kbit(int64_t bits) {
  return std::to_string(bits / 1000) + "k";
}

// A single ffmpeg process; for two inputs the graph reads
// [0:v]…[v0];[0:a]…[a0];[1:v]…[v1];[1:a]…[a1];[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a].
RunResult RunFfmpeg(const Job& job, const std::filesystem::path& dir) {
  const auto& s = job.settings;
  const std::string w = std::to_string(job.width), h = std::to_string(job.height);
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  std::string graph, concat;
  for (size_t i = 0; i < job.inputs.size(); ++i) {
    const std::string n = std::to_string(i);
    args.insert(args.end(), {"-i", job.inputs[i]});
    // Fits each picture inside w x h, pads it centred to exactly that size, sets square pixels and
    // 30 fps, since the concat filter needs matching segments; a 480x360 input into 1280x720
    // scales to 960x720 and gets 160 columns of padding on each side.
    graph += "[" + n + ":v]scale=" + w + ":" + h +
             ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h +
             ":(ow-iw)/2:(oh-ih)/2,setsar=1,fps=30[v" + n + "];[" + n +
             ":a]aresample=" + std::to_string(*s.sampleRate) + "[a" + n + "];";
    concat += "[v" + n + "][a" + n + "]";
  }
  // Segments are concatenated in the order of the inputs.
  graph += concat + "concat=n=" + std::to_string(job.inputs.size()) + ":v=1:a=1[v][a]";
  args.insert(args.end(), {"-filter_complex",
                           graph,
                           "-map",
                           "[v]",
                           "-map",
                           "[a]",
                           "-c:v",
                           s.videoCodec,
                           "-b:v",
                           Kbit(*s.videoBitrate),
                           "-mbd",
                           std::to_string(s.macroblockDecision),
                           "-g",
                           "250",
                           "-bf",
                           "0",
                           "-c:a",
                           s.audioCodec,
                           "-b:a",
                           Kbit(*s.audioBitrate),
                           "-ar",
                           std::to_string(*s.sampleRate),
                           "-ac",
                           std::to_string(*s.channels),
                           (dir / "ffmpeg.mp4").string()});
  // Wall time, processor time and peak memory of the one ffmpeg process.
  return RunProgram(args);
}

RunResult RunMelt(const Job& job, const std::filesystem::path& dir) {
  const auto& s = job.settings;
  std::vector<std::string> args = {"melt", "-silent"};
  args.insert(args.end(), job.inputs.begin(), job.inputs.end());
  // real_time=-2: two rendering threads that never drop a frame.
  args.insert(args.end(), {"-consumer",
                           "avformat:" + (dir / "melt.mp4").string(),
                           "width=" + std::to_string(job.width),
                           "height=" + std::to_string(job.height),
                           "frame_rate_num=30",
                           "frame_rate_den=1",
                           "sample_aspect_num=1",
                           "sample_aspect_den=1",
                           "display_aspect_num=" + std::to_string(job.width),
                           "display_aspect_den=" + std::to_string(job.height),
                           "progressive=1",
                           "vcodec=" + s.videoCodec,
                           "vb=" + Kbit(*s.videoBitrate),
                           "mbd=" + std::to_string(s.macroblockDecision),
                           "g=250",
                           "bf=0",
                           "acodec=" + s.audioCodec,
                           "ab=" + Kbit(*s.audioBitrate),
                           "ar=" + std::to_string(*s.sampleRate),
                           "channels=" + std::to_string(*s.channels),
                           "real_time=-2"});
  return RunProgram(args);
}

// Test pictures in motion and a mono tone.
std::string MakeClip(const std::filesystem::path& dir, const std::string& name, int width,
                     int height, int rate, int seconds, const std::string& codecs, int sampleRate) {
  // Mono sound (one channel) at the given rate; codecs holds the extra ffmpeg arguments that
  // choose the container's codecs.
  return test::MakeClip((dir / name).string(), {.seconds = static_cast<double>(seconds),
                                                .width = width,
                                                .height = height,
                                                .fps = rate,
                                                .sampleRate = sampleRate,
                                                .channels = 1,
                                                .extraArgs = codecs});
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const auto dir = std::filesystem::temp_directory_path() / "vuvide-bench-encoder-job";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  // Two inputs that differ as a user's do: container, size, rate and sound.
  const Job job = MakeJob({MakeClip(dir, "one.mp4", 1280, 720, 30, seconds,
                                    "-c:v libx264 -preset veryfast -c:a aac", 48000),
                           MakeClip(dir, "two.avi", 640, 360, 25, seconds,
                                    "-c:v mpeg4 -q:v 3 -c:a libmp3lame", 44100)});
  std::printf("job: %s and %s, %d s each; final options:%s\n", job.inputs[0].c_str(),
              job.inputs[1].c_str(), seconds, job.options.c_str());

  // The shell's command -v exits with 0 only when melt is found on the search path.
  const bool haveMelt = std::system("command -v melt >/dev/null 2>&1") == 0;
  if (!haveMelt)
    std::printf("melt is not installed (Debian package melt): compared with ffmpeg only\n");
  std::vector<double> ours, ffmpeg, melt, oursToFfmpeg, oursToMelt;
  // Keeps the latest RunOurs result for the intermediate size and peak memory line after the
  // rounds.
  Ours last;
  for (int round = 0; round < rounds; ++round) {
    // The order turns from round to round, so a drift in the machine's load favours no one.
    double o = 0, f = 0, m = 0, oCpu = 0, fCpu = 0, mCpu = 0;
    // The starting side shifts by one each round: round 0 runs ours, ffmpeg, melt; round 1 ffmpeg,
    // melt, ours; round 2 melt, ours, ffmpeg.
    for (int step = 0; step < 3; ++step) {
      switch ((round + step) % 3) {
        case 0:
          last = RunOurs(job, dir);
          o = last.seconds;
          oCpu = last.cpuSeconds;
          break;
        case 1: {
          const RunResult run = RunFfmpeg(job, dir);
          f = run.seconds;
          fCpu = run.cpuSeconds;
          break;
        }
        default: {
          // Without melt this slot does nothing and m and mCpu stay 0.
          if (!haveMelt) break;
          const RunResult run = RunMelt(job, dir);
          m = run.seconds;
          mCpu = run.cpuSeconds;
          break;
        }
      }
    }
    ours.push_back(o);
    ffmpeg.push_back(f);
    melt.push_back(m);
    oursToFfmpeg.push_back(o / f);
    oursToMelt.push_back(o / m);
    std::printf(
        "round %d: ours %.2f s, ffmpeg %.2f s, melt %.2f s; ours/ffmpeg %.3f, ours/melt %.3f "
        "(processor time: ours %.1f s, ffmpeg %.1f s, melt %.1f s)\n",
        round + 1, o, f, m, o / f, o / m, oCpu, fCpu, mCpu);
  }
  // Lengths of the files the last round left behind, to show that all three sides wrote the whole
  // job.
  std::printf("outputs: ours %.2f s, ffmpeg %.2f s, melt %.2f s long\n",
              test::Duration((dir / "ours.mp4").string()),
              test::Duration((dir / "ffmpeg.mp4").string()),
              test::Duration((dir / "melt.mp4").string()));
  std::printf(
      "median of %d rounds: ours %.2f s, ffmpeg %.2f s, melt %.2f s; ours/ffmpeg %.3f (goal <= "
      "1.2), ours/melt %.3f (goal < 1.0)\n",
      rounds, Median(ours), Median(ffmpeg), Median(melt), Median(oursToFfmpeg), Median(oursToMelt));
  // Two inputs of the given length make 2 × seconds / 60 minutes; at 60 s each, 300 MB of
  // intermediates gives 150 MB per minute, and peakKb / 1024 turns kilobytes into megabytes.
  std::printf("intermediates at %dx%d: %.1f MB per minute; asapi.dll peak memory %.0f MB\n",
              job.width, job.height, last.intermediateBytes / 1e6 / (2.0 * seconds / 60.0),
              static_cast<double>(last.peakKb) / 1024);

  // The same job at full HD.
  const Job hd = MakeJob({MakeClip(dir, "hd.mp4", 1920, 1080, 30, seconds / 3,
                                   "-c:v libx264 -preset ultrafast -c:a aac", 48000),
                          job.inputs[1]},
                         "1920:1080");
  // A third-length full HD clip plus the second input at full length, forced to 1920:1080; at 60 s
  // that is 20 s + 60 s, so the per-minute figure divides by 80 / 60 minutes.
  const Ours full = RunOurs(hd, dir);
  std::printf(
      "at 1920x1080 (%d s + %d s): %.2f s; intermediates %.1f MB per minute; asapi.dll peak "
      "memory %.0f MB\n",
      seconds / 3, seconds, full.seconds,
      full.intermediateBytes / 1e6 / ((seconds / 3.0 + seconds) / 60.0),
      static_cast<double>(full.peakKb) / 1024);
  // Removes the clips, the intermediates and all outputs in one step.
  std::filesystem::remove_all(dir);
  return 0;
}
