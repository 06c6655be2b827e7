#pragma once
// The command lines asapi.dll accepts, taken apart into plain settings. Nothing here
// touches FFmpeg: codec names are checked where the encoders are opened.
//
// The joiner hands over two kinds of lines, already split into arguments:
//   conversion: <input> -o <temp>/<i>.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=W:H
//               or, for today's codecs, "-oac pcm" and the join's video options instead
//               (the pictures encoded once, see EncodedJoin.h)
//   join:       <temp>/0.avi ... -o <output.ext> -ovc lavc -lavcopts vcodec=..:vbitrate=..
//               :mbd=2:autoaspect|aspect=.. -oac mp3lame|lavc|pcm [-lameopts ..|-lavcopts
//               acodec=..:abitrate=..] -channels N -vf scale=W:H -srate R
//               with, for today's codecs, "-ovc x264 -x264encopts crf=..:preset=.." or
//               "-lavcopts vcodec=libx265:o=crf=..,preset=..:autoaspect", and "-ofps R".
//   copy join:  <input> ... -o <output.ext> -ovc copy -oac copy
// The option grammar is MEncoder's (profiles promise valid MEncoder values), limited to
// what profiles and the option builder produce. Anything else is refused with a reason,
// never silently replaced by something else.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuvide::encoder {

// A command line that cannot be carried out as written; what() is the one-line reason.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Ratio {
  int64_t num = 0;
  int64_t den = 1;
  bool operator==(const Ratio&) const = default;
  double value() const { return static_cast<double>(num) / static_cast<double>(den); }
};

enum class AudioEncoder { Mp3Lame, Lavc, Pcm };
enum class LameMode { Vbr, Abr, Cbr };

struct LameSettings {
  LameMode mode = LameMode::Vbr;
  int quality = 4;     // q=, 0 (best) to 9, for VBR
  int bitrateK = 128;  // br=, kbit/s, for ABR and CBR
};

struct Request {
  std::vector<std::string> inputs;
  std::string output;

  // Video: "-ovc lavc" with "-lavcopts vcodec=..". Without a video codec the line is a
  // conversion and the output is the joiner's intermediate file.
  std::string videoCodec;               // empty: intermediate
  std::optional<int64_t> videoBitrate;  // bit/s
  int macroblockDecision = 0;           // mbd=
  std::optional<Ratio> aspect;          // aspect=; none: the frame size's own shape
  // The encoder's own options, by libavcodec's names: from -x264encopts (crf=, preset=,
  // ...) or from -lavcopts o=key=value,... They are checked where the encoder opens.
  std::vector<std::pair<std::string, std::string>> videoOptions;

  AudioEncoder audioEncoder = AudioEncoder::Mp3Lame;
  LameSettings lame;
  std::string audioCodec = "mp2";       // acodec= (lavc), MEncoder's default
  std::optional<int64_t> audioBitrate;  // bit/s

  std::optional<int> channels;    // -channels
  std::optional<int> sampleRate;  // -srate
  std::optional<int> width;       // -vf scale=W:H
  std::optional<int> height;
  std::optional<Ratio> frameRate;  // -ofps

  // "-ovc copy -oac copy": every packet copied unchanged, nothing decoded or encoded.
  bool copy = false;

  bool intermediate() const { return !copy && videoCodec.empty(); }
};

// Takes a whole argument vector apart. Throws ArgumentError.
Request ParseArguments(const std::vector<std::string>& args);

// Container (libavformat muxer name) for an output file name by its extension, any letter
// case: .avi .mpg .mpeg .vob .mp4 .mov .wmv .asf .flv .webm .mkv. Empty when the extension
// is none of these. MPEG-2 video in .mpg goes into an MPEG-2 program stream like .vob.
std::string ContainerFor(std::string_view outputPath, std::string_view videoCodec);

}  // namespace vuvide::encoder
