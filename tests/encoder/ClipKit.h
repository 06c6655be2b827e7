#pragma once
// Clips that show what a viewer would judge, made at test time with the ffmpeg tool, and
// the measurements that judge the files asapi.dll makes of them.
//
// Every clip shows a light grey circle on a darker grey ground, a white square in the
// top-left corner of the displayed picture, and a white flash of 0.2 s at a known time,
// with a 1 kHz beep at the same moment over a quiet 300 Hz tone. Each kind stores that
// picture and sound the way a kind of real-world file does (turned with a rotation tag,
// squeezed with non-square pixels, interlaced, full range, sound starting early or late,
// 5.1, none, variable frame rate, empty AVI frames, ...).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Clips.h"

namespace vuvide::test {

struct ClipKind {
  std::string name;
  std::string file;      // file name, whose extension picks the container
  double seconds = 2.0;  // the picture's length
  double flashAt = 1.0;  // seconds after the first picture
  bool sound = true;     // whether the clip has sound
  bool interlaced = false;
  bool surround = false;   // 5.1 sound, the beep in the centre channel only
  double shape = 4.0 / 3;  // the picture's shown width to height
};

// The kinds of input the encoder must handle, in the order the tests join them.
const std::vector<ClipKind>& ClipKinds();

// Makes the clip of `kind` in `dir` (folder ending in "/"); returns its path. `scale`
// multiplies the picture size (1: 320x240 for a 4:3 clip); `seconds`, when not 0, makes
// it longer than the kind says, with the flash at the same place.
std::string MakeKindClip(const std::string& dir, const ClipKind& kind, int scale = 1,
                         double seconds = 0);

// Runs asapi.dll from the program folder under test with these arguments; returns its exit
// status and fills `output` with what it printed (both streams).
int RunAsapi(const std::vector<std::string>& args, std::string* output = nullptr);

// The arguments of the conversion run the job makes for one input, from the job's own
// command line.
std::vector<std::string> ConversionArgs(const std::string& input, const std::string& temp,
                                        const std::string& frameSize,
                                        const std::string& frameRate = "30");
// The arguments of the joining run the job makes: the intermediates, "-o", the output,
// then the options.
std::vector<std::string> JoinArgs(const std::vector<std::string>& inputs, const std::string& output,
                                  const std::string& options);

// Measurements (and Duration, from tests/support/Clips.h).
// How long the picture of a clip lasts: from its first picture to the end of its last.
double PictureLength(const std::string& file);
// Start times of the flashes (the picture's centre turns white).
std::vector<double> Flashes(const std::string& file);
// Start times of the beeps.
std::vector<double> Beeps(const std::string& file);
// Loudest level of the beep band (dB) between two times.
double BeepLevel(const std::string& file, double from, double to);
// What ffmpeg reports while decoding the whole file; empty for a clean file.
std::string DecodeErrors(const std::string& file);
// Share of the pictures between two times that ffmpeg's idet filter finds interlaced.
double InterlacedShare(const std::string& file, double from, double to);

// One picture, judged by its content.
struct PictureCheck {
  double circleShape = 0;    // width / height of the circle as displayed
  bool markTopLeft = false;  // the white square lies in the top-left quarter of the picture
  double circleLuma = 0;     // luma inside the circle (179 in video range)
  int contentWidth = 0;      // the picture without its black bars
  int contentHeight = 0;
};
// Looks at the picture shown at `at` seconds; `pixelAspect` is the output's pixel shape.
PictureCheck CheckPicture(const std::string& file, double at, double pixelAspect = 1.0);

}  // namespace vuvide::test
