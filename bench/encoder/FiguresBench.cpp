// How to run: build the project, then
//   build/bench/encoder/bench_encoder_figures [seconds-per-clip]
// (VUVIDE_APPDIR may name another program folder). The figures a viewer judges, on every
// kind of input clip the tests know (variable rate, rotation tags, portrait, non-square
// pixels, interlaced, sound starting early and late, full range, 5.1, no sound, MP2 in
// MPEG-TS, WebM, Ogg, AVCHD), converted at 640x480 and joined as the window does:
//   - sound against picture at every clip start (goal within 40 ms),
//   - length of the join against the sum of the clips (goal within 0.2 s),
//   - circles kept round (goal within 5 %) and the corner mark where it belongs,
// and, for all eight output types, the errors ffmpeg reports while decoding (goal none).
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bench/encoder/BenchCommon.h"
#include "tests/encoder/ClipKit.h"

using namespace vuvide;
using namespace vuvide::bench;

namespace {

struct OutputType {
  const char* file;
  const char* options;
};

const OutputType kTypes[] = {
    {"out.avi",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:mbd=2:autoaspect -oac mp3lame -lameopts "
     "vbr=2:q=4 -channels 2 -vf scale=640:480 -srate 44100"},
    {"out.mpg",
     "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=5000:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=mp2:abitrate=128 -channels 2 -vf scale=640:480 -srate 48000"},
    {"out.mp4",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=aac:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"},
    {"out.wmv",
     "-ovc lavc -lavcopts vcodec=wmv2:vbitrate=1200:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=wmav2:abitrate=128 -channels 2 -vf scale=640:480 -srate 44100"},
    {"out.mov",
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac pcm -channels 2 -vf "
     "scale=640:480 -srate 48000"},
    {"out.vob",
     "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=6000:mbd=2:autoaspect -oac lavc -lavcopts "
     "acodec=ac3:abitrate=192 -channels 2 -vf scale=640:480 -srate 48000"},
    {"out.asf",
     "-ovc lavc -lavcopts vcodec=wmv1:vbitrate=1200:mbd=2:autoaspect -oac mp3lame -lameopts "
     "cbr:br=128 -channels 2 -vf scale=640:480 -srate 44100"},
    {"out.flv",
     "-ovc lavc -lavcopts vcodec=flv:vbitrate=1000:mbd=2:autoaspect -oac mp3lame -lameopts "
     "vbr=2:q=4 -channels 2 -vf scale=640:480 -srate 44100"},
};

int Lines(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  const std::string dir =
      (std::filesystem::temp_directory_path() / "vuvide-bench-encoder-figures").string() + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  const auto& kinds = test::ClipKinds();
  std::vector<std::string> temps;
  std::vector<double> lengths;
  double total = 0;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string clip = test::MakeKindClip(dir, kinds[i], 2, seconds);
    lengths.push_back(std::round(test::PictureLength(clip) * 30) / 30);
    total += lengths.back();
    temps.push_back(dir + std::to_string(i) + ".avi");
    RunProgram(Conversion(clip, temps.back(), "640:480"));
  }

  int failures = 0;
  double worstOffset = 0, worstShape = 0, worstPlace = 0;
  std::printf("%-22s %9s %9s %8s %6s\n", "clip", "A/V ms", "place ms", "shape %", "mark");
  for (const OutputType& type : kTypes) {
    const std::string file = dir + type.file;
    RunProgram(Join(temps, file, type.options));
    const bool detail = std::string(type.file) == "out.mp4";
    std::vector<double> stillTimes;  // half a second into each clip
    double at = 0;
    for (size_t i = 0; detail && i < kinds.size(); at += lengths[i], ++i)
      stillTimes.push_back(at + 0.5);
    const test::OutputAnalysis analysis = test::Analyse(file, stillTimes);
    const std::string& errors = analysis.decodeErrors;
    const double duration = analysis.probe.duration;
    const auto& flashes = analysis.flashes;
    const auto& beeps = analysis.beeps;
    double start = 0, typeOffset = 0;
    size_t beep = 0;
    for (size_t i = 0; i < kinds.size() && i < flashes.size(); ++i) {
      const double place = flashes[i] - (start + kinds[i].flashAt);
      double offset = NAN;
      if (kinds[i].sound && beep < beeps.size()) offset = beeps[beep++] - flashes[i];
      if (!std::isnan(offset)) typeOffset = std::max(typeOffset, std::fabs(offset));
      worstPlace = std::max(worstPlace, std::fabs(place));
      if (detail) {
        const auto picture = analysis.Picture(i);
        const double shape = std::fabs(picture.circleShape - 1) * 100;
        worstShape = std::max(worstShape, shape);
        std::printf("%-22s %9.1f %9.1f %8.2f %6s\n", kinds[i].name.c_str(), offset * 1000,
                    place * 1000, shape, picture.markTopLeft ? "ok" : "WRONG");
        failures += !picture.markTopLeft || shape > 5;
      }
      start += lengths[i];
    }
    worstOffset = std::max(worstOffset, typeOffset);
    const bool allFlashes = flashes.size() == kinds.size();
    std::printf(
        "%s: %d decode error lines, %.3f s long against %.3f s of clips (%+.0f ms), %s, worst "
        "A/V %.1f ms\n",
        type.file, Lines(errors), duration, total, (duration - total) * 1000,
        allFlashes ? "every clip in place" : "CLIPS MISSING", typeOffset * 1000);
    failures +=
        !errors.empty() || std::fabs(duration - total) > 0.2 || !allFlashes || typeOffset > 0.040;
  }
  std::printf(
      "worst over all output types: A/V %.1f ms (goal 40), clip place %.1f ms, shape %.2f %% "
      "(goal 5); %s\n",
      worstOffset * 1000, worstPlace * 1000, worstShape,
      failures ? "GOALS MISSED" : "all goals met");
  std::filesystem::remove_all(dir);
  return failures ? 1 : 0;
}
