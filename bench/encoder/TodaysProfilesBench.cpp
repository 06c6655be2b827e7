// How to run: build the project, then
//   build/bench/encoder/bench_encoder_todays [seconds-per-input] [height] [profile-name-part]
// (VUVIDE_APPDIR may name another program folder). For each profile of today's codecs (H.264,
// H.265, VP9, AV1), as shipped with its sizes and rate following the first input: a whole
// job as the window runs it (a conversion per input, then the join) against one ffmpeg run
// that fits, concatenates and encodes the same two inputs with the same codec settings.
// Two inputs with camera-like grain at the given height (720 by default), kept lossless
// (FFV1) so that both sides start from the same pictures. Figures: wall time ratio (goals
// <= 1.1, AV1 <= 1.2), SSIM of each output against the inputs (goal: ours within 0.005 of
// ffmpeg's), and sound against picture at the join of two flash-and-beep clips (goal 40 ms).
#include <cstdio>
#include <cstring>

#include "bench/encoder/BenchCommon.h"
#include "encoder/Arguments.h"
#include "profiles/Footage.h"
#include "tests/support/Clips.h"

using namespace vuvide;
using namespace vuvide::bench;
namespace fs = std::filesystem;

namespace {

struct Job {
  std::string frameSize;
  std::string frameRate;
  std::string conversionVideo;
  std::string options;
  encoder::Request settings;
};

Job MakeJob(const std::string& profile, const std::vector<std::string>& inputs) {
  Job job;
  const OutputSelection selection = LoadProfile(profile);
  const Footage footage = ProbeFootage(inputs);
  job.frameSize = GetFrameSize(selection, profile, footage);
  job.frameRate = GetFrameRate(selection, profile, footage);
  job.conversionVideo = BuildConversionVideoOptions(selection, profile, footage);
  job.options = BuildJoinOptions(selection, profile, footage);
  job.settings = encoder::ParseArguments(test::JoinArgs({"in"}, "out", job.options));
  return job;
}

double RunOurs(const Job& job, const std::vector<std::string>& inputs, const std::string& output,
               const fs::path& dir) {
  double seconds = 0;
  std::vector<std::string> temps;
  for (size_t i = 0; i < inputs.size(); ++i) {
    temps.push_back((dir / (std::to_string(i) + ".avi")).string());
    std::vector<std::string> args = {Asapi()};
    for (auto& arg : test::ConversionArgs(inputs[i], temps.back(), job.frameSize, job.frameRate,
                                          job.conversionVideo))
      args.push_back(std::move(arg));
    seconds += RunProgram(args).seconds;
  }
  seconds += RunProgram(Join(temps, output, job.options)).seconds;
  for (const auto& temp : temps) fs::remove(temp);
  return seconds;
}

// The same codec settings on ffmpeg's command line.
double RunFfmpeg(const Job& job, const std::vector<std::string>& inputs,
                 const std::string& output) {
  const auto& s = job.settings;
  const std::string w = std::to_string(*s.width), h = std::to_string(*s.height);
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  std::string graph, concat;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string n = std::to_string(i);
    args.insert(args.end(), {"-i", inputs[i]});
    graph += "[" + n + ":v]scale=" + w + ":" + h +
             ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h +
             ":(ow-iw)/2:(oh-ih)/2,setsar=1,fps=" + job.frameRate + ",format=yuv420p[v" + n +
             "];[" + n + ":a]aresample=" + std::to_string(*s.sampleRate) + "[a" + n + "];";
    concat += "[v" + n + "][a" + n + "]";
  }
  graph += concat + "concat=n=" + std::to_string(inputs.size()) + ":v=1:a=1[v][a]";
  args.insert(args.end(),
              {"-filter_complex", graph, "-map", "[v]", "-map", "[a]", "-c:v", s.videoCodec, "-b:v",
               s.videoBitrate ? std::to_string(*s.videoBitrate) : "0"});
  for (const auto& [key, value] : s.videoOptions) args.insert(args.end(), {"-" + key, value});
  args.insert(args.end(), {"-c:a", s.audioCodec, "-b:a", std::to_string(*s.audioBitrate), "-ar",
                           std::to_string(*s.sampleRate), "-ac", std::to_string(*s.channels)});
  if (output.ends_with(".mp4")) args.insert(args.end(), {"-movflags", "+faststart"});
  if (s.videoCodec == "libx265") args.insert(args.end(), {"-tag:v", "hvc1"});
  args.push_back(output);
  return RunProgram(args).seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int height = argc > 2 ? std::atoi(argv[2]) : 720;
  const std::string only = argc > 3 ? argv[3] : "";
  const auto dir = fs::temp_directory_path() / "vuvide-bench-encoder-todays";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string size = std::to_string(height * 16 / 9) + "x" + std::to_string(height);
  std::vector<std::string> inputs;
  for (const char* name : {"one.mkv", "two.mkv"}) {
    const std::string file = (dir / name).string();
    // Camera-like: detailed moving pictures with grain that changes every frame.
    Shell("ffmpeg -nostdin -v error -y -f lavfi -i 'testsrc2=size=" + size +
          ":rate=30:duration=" + std::to_string(seconds) +
          ",noise=alls=8:allf=t+u' -f lavfi -i 'sine=frequency=440:sample_rate=48000:duration=" +
          std::to_string(seconds) + "' -pix_fmt yuv420p -c:v ffv1 -c:a pcm_s16le '" + file + "'");
    inputs.push_back(file);
  }
  // Two clips that flash and beep together, for the sound at the join.
  std::vector<std::string> sync;
  for (int i = 0; i < 2; ++i) {
    const fs::path folder = dir / ("sync" + std::to_string(i));
    fs::create_directories(folder);
    sync.push_back(test::MakeKindClip(folder.string() + "/", test::ClipKinds().front(), 2));
  }
  std::printf("inputs: 2 x %d s at %s with grain\n", seconds, size.c_str());
  for (const char* name :
       {"MP4 - H.264 + AAC", "MP4 - H.265 + AAC", "WebM - VP9 + Opus", "MKV - AV1 + Opus"}) {
    if (!only.empty() && !std::strstr(name, only.c_str())) continue;
    const std::string profile = ProfilePath(name);
    const Job job = MakeJob(profile, inputs);
    const std::string ext = ReadProfile(profile).extension;
    const std::string ours = (dir / ("ours" + ext)).string();
    const std::string theirs = (dir / ("ffmpeg" + ext)).string();
    const double f = RunFfmpeg(job, inputs, theirs);
    const double o = RunOurs(job, inputs, ours, dir);
    const double ssimOurs = Ssim(ours, inputs);
    const double ssimTheirs = Ssim(theirs, inputs);
    // Lip-sync at the join.
    const Job syncJob = MakeJob(profile, sync);
    const std::string joined = (dir / ("sync" + ext)).string();
    RunOurs(syncJob, sync, joined, dir);
    const auto flashes = test::Flashes(joined);
    const auto beeps = test::Beeps(joined);
    double worst = flashes.size() == beeps.size() && !flashes.empty() ? 0 : 1e9;
    for (size_t i = 0; i < std::min(flashes.size(), beeps.size()); ++i)
      worst = std::max(worst, std::abs(flashes[i] - beeps[i]));
    std::printf(
        "%s:%s\n  whole job %.2f s, ffmpeg %.2f s, ratio %.3f; SSIM ours %.4f, ffmpeg %.4f "
        "(difference %.4f); sound against picture at most %.0f ms over %zu flashes\n",
        name, job.options.c_str(), o, f, o / f, ssimOurs, ssimTheirs, ssimTheirs - ssimOurs,
        worst * 1000, flashes.size());
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
