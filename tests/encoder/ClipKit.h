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
#include <utility>
#include <vector>

#include "tests/support/Clips.h"

namespace vuvide::test {

struct ClipKind {
  std::string name;
  std::string file;      // file name, whose extension picks the container
  double seconds = 2.0;  // the picture's length
  double flashAt = 1.0;  // seconds after the first picture
  // Sound before the first picture (seconds): the output keeps it, holding the first
  // picture.
  double soundLead = 0;
  bool sound = true;  // whether the clip has sound
  bool interlaced = false;
  bool surround = false;   // 5.1 sound, the beep in the centre channel only
  double shape = 4.0 / 3;  // the picture's shown width to height
};

// The kinds of input the encoder must handle, in the order the tests join them.
const std::vector<ClipKind>& ClipKinds();

// A portrait clip as phones store it: the upright picture lying on its side in a landscape
// frame, with a rotation tag that turns it upright. Kept out of ClipKinds(), whose clips the
// encoder's tests join all together, as "rotation tag" covers the tag there.
const ClipKind& PhonePortraitKind();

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
                                        const std::string& frameRate = "30",
                                        const std::string& videoOptions = {});
// The arguments of the joining run the job makes: the intermediates, "-o", the output,
// then the options.
std::vector<std::string> JoinArgs(const std::vector<std::string>& inputs, const std::string& output,
                                  const std::string& options);
// The joining options of the shipped profile `name` as loaded, with the frame size
// `frameSize` ("352:240") in place of the profile's own, to keep a test quick.
std::string ShippedProfileOptions(const std::string& name, const std::string& frameSize);

// One picture, judged by its content.
struct PictureCheck {
  double circleShape = 0;    // width / height of the circle as displayed
  bool markTopLeft = false;  // the white square lies in the top-left quarter of the picture
  double circleLuma = 0;     // luma inside the circle (179 in video range)
  int contentWidth = 0;      // the picture without its black bars
  int contentHeight = 0;
};

// What one ffprobe run tells of a file: its container, its first video and sound streams
// and whether each video packet is a key picture.
struct Probe {
  std::string format;  // ffprobe's format name
  double duration = 0;
  std::string video;  // codec names; empty when the file has no such stream
  std::string audio;
  int width = 0;
  int height = 0;
  std::string sampleAspect;  // "4:3"
  std::string displayAspect;
  std::string frameRate;  // "30000/1001"
  std::string audioBitRate;
  std::vector<bool> keyPackets;
};
Probe ProbeFile(const std::string& file);

// Sound is measured in steps of this many samples.
inline constexpr int kLevelSamples = 480;

// Everything a test judges of an output, from one probe and one decode of the whole file.
struct OutputAnalysis {
  Probe probe;
  std::string decodeErrors;     // what ffmpeg reports while decoding; empty for a clean file
  std::vector<double> flashes;  // start times of the flashes (the picture's centre turns white)
  std::vector<double> beeps;    // start times of the beeps
  std::vector<std::pair<double, double>> beepBand;     // loudest level (dB) above 700 Hz, per step
  std::vector<std::pair<double, std::string>> fields;  // idet's "tff", "bff", "progressive"...
  std::vector<std::string> stills;                     // Y planes of the pictures asked for

  // Loudest level of the beep band (dB) between two times; -99 for silence.
  double BeepLevel(double from, double to) const;
  // Share of the pictures between two times that ffmpeg's idet filter finds interlaced.
  double InterlacedShare(double from, double to) const;
  // The i-th picture asked for; `pixelAspect` is the output's pixel shape.
  PictureCheck Picture(size_t i, double pixelAspect = 1.0) const;
};
// Probes and decodes `file` once; `pictureTimes` (ascending) asks for the pictures shown at
// those times.
OutputAnalysis Analyse(const std::string& file, const std::vector<double>& pictureTimes = {});

// How long the picture of a clip lasts: from its first picture to the end of its last.
double PictureLength(const std::string& file);
// How long the sound starts before the first picture, as ffmpeg decodes them; 0 when it
// does not (or there is none).
double SoundLead(const std::string& file);

// Single measurements, each an Analyse of its own: a test that judges several things of
// one file calls Analyse once instead.
std::vector<double> Flashes(const std::string& file);
std::vector<double> Beeps(const std::string& file);
double BeepLevel(const std::string& file, double from, double to);
std::string DecodeErrors(const std::string& file);
double InterlacedShare(const std::string& file, double from, double to);
PictureCheck CheckPicture(const std::string& file, double at, double pixelAspect = 1.0);

}  // namespace vuvide::test
