// How late a 10 ms timer of the main window fires while an encoder run of a 60 s clip
// is in progress. Goal: at most 50 ms. Run by hand:
//   build/bench/engine/bench_engine_timer_delay [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/MainForm.h"
#include "app/Program.h"
#include "bench/OffscreenBench.h"
#include "engine/EncoderRun.h"
#include "engine/JobCommands.h"
#include "engine/ProcessRunner.h"
#include "engine/Progress.h"
#include "tests/support/Clips.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TempAppDir.h"

// Prepares an offscreen display, makes a clip and shows the real main window, then times a 10 ms
// timer twice: once idle and once during one encoder run. The exit status is 0 when the largest
// delay is at most 50 ms, 2 when it is over, and 1 when the run did not start or no tick came.
int main(int argc, char** argv) {
  vuvide::bench::PrepareOffscreen();
  QApplication application(argc, argv);
  // atof gives 0 for text that is not a number, so only a numeric first parameter changes the clip
  // length from 60 s.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;

  vuvide::test::TempAppDir app;
  const std::string encoder = std::string(VUVIDE_APPDIR) + "/asapi.dll";
  // Links the encoder into the temporary application folder that Program is given below.
  std::filesystem::create_symlink(encoder, app.path() + "asapi.dll");
  vuvide::test::ClipSpec spec;
  spec.seconds = seconds;
  spec.width = 640;
  spec.height = 360;
  spec.fps = 30;
  const std::string clip = vuvide::test::MakeClip(app.path() + "clip.mp4", spec);

  vuvide::test::ScriptedShell shell;
  vuvide::Program program(shell, app.path(), {});
  vuvide::TMainForm& main = *program.MainForm;
  main.show();
  // Lets the events of showing the window run before any timing starts.
  QApplication::processEvents();
  // One encoder run as the job makes it, its figures shown in the window's bars.
  vuvide::ProcessRunner runner;
  vuvide::JobLog log;
  vuvide::EncoderRun run(runner, log);
  auto* currentBar = main.findChild<QProgressBar*>("pgbCurrent");
  auto* totalBar = main.findChild<QProgressBar*>("pgbTotal");

  using Clock = std::chrono::steady_clock;
  std::vector<double> delays;
  // Holds when the next tick is due. Each tick records how late it came and sets the next due time
  // 10 ms after its own arrival, so one late tick is not counted again in later ones: due at 100
  // ms, fired at 130 ms, delay 30, next due at 140 ms.
  auto expected = Clock::now();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    delays.push_back(std::chrono::duration<double, std::milli>(now - expected).count());
    expected = now + std::chrono::milliseconds(10);
  });

  double position = 0;
  int figures = 0;
  // Runs for each progress figure. It counts the figure, keeps the last position that parses (a
  // figure that does not parse leaves the old one), and sets both bars, so the window does the
  // same widget work as during a job.
  const auto step = [&](const std::string& figure) {
    ++figures;
    if (const auto value = vuvide::ParseFigure(figure)) position = *value;
    if (const auto current = vuvide::Percentage(position, seconds)) currentBar->setValue(*current);
    if (const auto total = vuvide::ConversionTotalPercentage(0, position, seconds))
      totalBar->setValue(*total);
  };
  const std::string line =
      vuvide::ConversionCommandLine(clip, vuvide::IntermediatePath(app.path(), 0), "640:360");

  // The machine's own lateness first: the same timer in an idle event loop, so a
  // loaded machine can be told from a window that does not answer.
  const auto summary = [](std::vector<double> values) {
    // Sorts a copy, so the p99 index is size*99/100: 300 ticks give index 297.
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    struct {
      double mean, p99, max;
    } result{sum / static_cast<double>(values.size()), values[values.size() * 99 / 100],
             values.back()};
    return result;
  };
  {
    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    // Reset just before start, so the first delay is measured from the start and not from when
    // expected was first set.
    expected = Clock::now() + std::chrono::milliseconds(10);
    timer.start();
    idle.exec();
    timer.stop();
    const auto baseline = summary(delays);
    std::printf("idle event loop, 3 s: %zu ticks, delay mean %.2f ms, p99 %.2f ms, max %.2f ms\n",
                delays.size(), baseline.mean, baseline.p99, baseline.max);
    // Cleared so that the run's figures hold no idle ticks.
    delays.clear();
  }

  QElapsedTimer wall;
  wall.start();
  expected = Clock::now() + std::chrono::milliseconds(10);
  timer.start();
  // Ticks are recorded only while events are processed inside Run; if none are, the empty vector
  // gives exit status 1 below.
  const bool ran = run.Run(main.EncoderPath(), line, step).started;
  timer.stop();
  const double runSeconds = wall.elapsed() / 1000.0;

  if (!ran || delays.empty()) {
    std::printf("run failed (started: %d, ticks: %zu)\n", ran, delays.size());
    return 1;
  }
  std::vector<double> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  const double max = sorted.back();
  // For example, 6000 ticks give index 5940 of the sorted delays.
  const double p99 = sorted[sorted.size() * 99 / 100];
  double sum = 0;
  for (double d : delays) sum += d;
  std::printf("encoder: %s\nclip: %.0f s 640x360 30 fps\n", encoder.c_str(), seconds);
  std::printf("run: %.2f s wall, %d figures, last position %.1f s, bar %d%%\n", runSeconds, figures,
              position, currentBar->value());
  std::printf("10 ms timer: %zu ticks, delay mean %.2f ms, p99 %.2f ms, max %.2f ms (goal <= 50)\n",
              delays.size(), sum / static_cast<double>(delays.size()), p99, max);
  return max <= 50 ? 0 : 2;
}
