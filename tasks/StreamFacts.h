#pragma once
// What decides whether videos can be joined by copying their packets: for each input its
// file type and the picture and sound streams that a copy keeps, described as plain
// values, and the comparison that names the first input that differs from the first one.
//
// A copy keeps one picture (the first video stream that is no cover picture) and one
// sound (the first audio stream) of each input; every other stream (timecode, camera
// data, subtitles, a second sound) is left out, the same way for every input.
#include <optional>
#include <string>
#include <vector>

namespace vuvide {

struct PictureFacts {
  std::string codec;    // "h264"
  std::string profile;  // "High"; empty when the codec has none
  int width = 0;
  int height = 0;
  std::string pixelShape;     // "1:1", "4:3"
  std::string pixelFormat;    // "yuv420p"
  std::string frameRate;      // "30", "30000/1001"
  std::string fieldOrder;     // "progressive", "top field first", ...; empty: not told
  int rotation = 0;           // degrees clockwise that a player turns the picture
  std::string configuration;  // a digest of the codec's configuration data; empty: none
  bool operator==(const PictureFacts&) const = default;
};

struct SoundFacts {
  std::string codec;  // "aac"
  std::string profile;
  int sampleRate = 0;
  int channels = 0;
  std::string layout;  // "stereo", "5.1"
  std::string configuration;
  bool operator==(const SoundFacts&) const = default;
};

struct InputFacts {
  std::string path;
  // The kind of file, as one copy family: "MP4/MOV", "Matroska/WebM", "MPEG-TS", "AVI",
  // "MPEG-PS", "FLV", "3GP", or the reader's own name for any other.
  std::string fileType;
  std::optional<PictureFacts> picture;
  std::optional<SoundFacts> sound;
};

// The first difference that keeps the inputs from being joined by copying, as the text
// the user reads, e.g.:
//   "odd.mp4": the picture is 640x360; "cam1.mp4" is 1280x720.
// Every input is compared with the first one, stream by stream: the file type, which
// streams there are, then the picture's codec, profile, size, pixel shape, pixel format,
// frame rate, field order, rotation and configuration, then the sound's codec, profile, sample
// rate, channels, layout and configuration. Empty when they match. An input without a
// picture cannot be copied either.
std::string FirstMismatch(const std::vector<InputFacts>& inputs);

// The whole message of a refused copy: the mismatch and what to do about it.
std::string CopyRefusal(const std::string& mismatch);

// The file name of a path, as the messages name an input.
std::string ShownName(const std::string& path);

}  // namespace vuvide
