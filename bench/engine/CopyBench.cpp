// The join without re-encoding, run through the program's job engine with the real
// encoder process (the inputs compared, then one copy run), against one
// `ffmpeg -f concat -c copy` run and one ffmpeg re-encode of the same inputs; then the
// encoder's peak memory for short and long inputs. Goals: job / concat <= 1.5, job /
// re-encode < 0.1, peak memory independent of the inputs' length. Run by hand:
//   build/bench/engine/bench_engine_copy [seconds-per-clip] [rounds]
// Makes three clips of 1920x1080 H.264/AAC MP4 (60 s each by default) first.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/OffscreenBench.h"
#include "engine/Job.h"
#include "engine/ProcessRunner.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace {

using vuvide::test::ShellQuote;

double Timed(const std::function<bool()>& run, bool& ok) {
  QElapsedTimer timer;
  timer.start();
  ok = run();
  return static_cast<double>(timer.elapsed()) / 1000.0;
}

// Peak resident memory (MiB) of one copy run of the encoder over these inputs.
double PeakMemory(const std::string& encoder, const std::vector<std::string>& inputs,
                  const std::string& output) {
  std::string command = ShellQuote(encoder);
  for (const auto& input : inputs) command += " " + ShellQuote(input);
  command += " -o " + ShellQuote(output) + " -ovc copy -oac copy >/dev/null 2>&1";
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  std::filesystem::remove(output);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  vuvide::bench::PrepareOffscreen();
  QApplication application(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

  vuvide::test::TempAppDir app;
  const std::string encoder = app.path() + "asapi.dll";
  std::filesystem::create_symlink(std::string(VUVIDE_APPDIR) + "/asapi.dll", encoder);
  // Camera-like clips: 1080p at 30 frames a second, a key picture every 2 s.
  vuvide::test::ClipSpec spec{
      seconds, 1920,  1080, 30,
      true,    48000, 2,    "-c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac"};
  std::vector<std::string> clips;
  for (int i = 1; i <= 3; ++i)
    clips.push_back(vuvide::test::MakeClip(app.path() + "cam" + std::to_string(i) + ".mp4", spec));
  const std::string list = app.path() + "list.txt";
  {
    std::ofstream out(list);
    for (const auto& clip : clips) out << "file " << ShellQuote(clip) << "\n";
  }
  const std::string output = app.path() + "joined.mp4";
  const std::string concat = "ffmpeg -nostdin -v error -y -f concat -safe 0 -i " +
                             ShellQuote(list) + " -c copy " + ShellQuote(output);
  std::string inputs;
  for (const auto& clip : clips) inputs += " -i " + ShellQuote(clip);
  const std::string reencode =
      "ffmpeg -nostdin -v error -y" + inputs +
      " -filter_complex concat=n=3:v=1:a=1 -c:v libx264 -preset veryfast -c:a aac " +
      ShellQuote(output);

  vuvide::JobPlan plan;
  plan.encoderPath = encoder;
  for (const auto& clip : clips) plan.inputs.push_back({clip, seconds});
  plan.joinOptions = [] { return std::string(" -ovc copy -oac copy"); };
  plan.copy = true;
  plan.tempDir = app.path() + "temp";
  plan.fallbackTempFolder = app.path() + "temp/";
  plan.output = output;
  plan.outputExtension = ".mp4";
  plan.productName = "bench";
  vuvide::ProcessRunner runner;
  vuvide::Job job(runner);
  QString told;
  QObject::connect(&job, &vuvide::Job::told,
                   [&](const vuvide::JobMessage& message) { told = message.text; });
  const auto runJob = [&] {
    told.clear();
    job.Run(plan);
    std::filesystem::remove(output);
    return told == "The joining is completed successfully.";
  };
  const auto runShell = [&](const std::string& command) {
    return [&, command] {
      const int status = std::system(command.c_str());
      std::filesystem::remove(output);
      return status == 0;
    };
  };

  double jobTotal = 0, concatTotal = 0;
  for (int round = 0; round < rounds; ++round) {
    bool jobOk = false, concatOk = false;
    double jobSeconds = 0, concatSeconds = 0;
    // The order alternates, so a drift in the machine's load favours neither side.
    if (round % 2 == 0) {
      jobSeconds = Timed(runJob, jobOk);
      concatSeconds = Timed(runShell(concat), concatOk);
    } else {
      concatSeconds = Timed(runShell(concat), concatOk);
      jobSeconds = Timed(runJob, jobOk);
    }
    std::printf("round %d: job %.2f s (%s), ffmpeg concat %.2f s (%s), ratio %.3f\n", round + 1,
                jobSeconds, jobOk ? "completed" : "FAILED", concatSeconds,
                concatOk ? "ok" : "FAILED", jobSeconds / concatSeconds);
    if (!jobOk || !concatOk) return 1;
    jobTotal += jobSeconds;
    concatTotal += concatSeconds;
  }
  bool reencodeOk = false;
  const double reencodeSeconds = Timed(runShell(reencode), reencodeOk);
  const double jobMean = jobTotal / rounds;
  std::printf(
      "three %.0f s 1080p clips: job %.2f s, ffmpeg concat %.2f s, ratio %.3f (goal <= 1.5)\n",
      seconds, jobMean, concatTotal / rounds, jobTotal / concatTotal);
  std::printf("ffmpeg re-encode (x264 veryfast) %.2f s (%s), job / re-encode %.4f (goal < 0.1)\n",
              reencodeSeconds, reencodeOk ? "ok" : "FAILED", jobMean / reencodeSeconds);

  // Peak memory: one clip cut to a sixth against all three.
  const std::string shortClip = app.path() + "short.mp4";
  if (std::system(("ffmpeg -nostdin -v error -y -i " + ShellQuote(clips[0]) + " -t " +
                   std::to_string(seconds / 6) + " -c copy " + ShellQuote(shortClip))
                      .c_str()) != 0) {
    std::fprintf(stderr, "Cannot cut %s\n", clips[0].c_str());
    return 1;
  }
  const double shortPeak = PeakMemory(encoder, {shortClip, shortClip, shortClip}, output);
  const double longPeak = PeakMemory(encoder, clips, output);
  std::printf("peak memory of asapi.dll: 3 x %.0f s %.1f MiB, 3 x %.0f s %.1f MiB, ratio %.2f\n",
              seconds / 6, shortPeak, seconds, longPeak, longPeak / shortPeak);
  return 0;
}
