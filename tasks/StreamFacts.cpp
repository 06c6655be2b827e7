#include "tasks/StreamFacts.h"

#include <filesystem>
#include <functional>

namespace vuvide {
namespace {

std::string Quoted(const std::string& path) {
  return "\"" + ShownName(path) + "\"";
}

std::string Streams(const InputFacts& input) {
  if (input.picture && input.sound) return "picture and sound";
  if (input.picture) return "a picture without sound";
  if (input.sound) return "sound without a picture";
  return "neither picture nor sound";
}

std::string Size(const PictureFacts& picture) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

std::string Or(const std::string& text, const char* none) {
  return text.empty() ? none : text;
}

// One parameter compared: how the message calls it and how a value is shown.
template <typename Facts>
struct Parameter {
  const char* name;  // "the picture"
  std::function<std::string(const Facts&)> value;
};

// "<input>": <name> is <value>; "<first>" is <first value>.
std::string Difference(const std::string& input, const std::string& first, const char* name,
                       const std::string& value, const std::string& firstValue) {
  return Quoted(input) + ": " + name + " is " + value + "; " + Quoted(first) + " is " + firstValue +
         ".";
}

template <typename Facts>
std::string Compare(const std::vector<Parameter<Facts>>& parameters, const InputFacts& input,
                    const Facts& facts, const InputFacts& first, const Facts& firstFacts) {
  for (const auto& parameter : parameters) {
    const std::string value = parameter.value(facts);
    const std::string firstValue = parameter.value(firstFacts);
    if (value != firstValue)
      return Difference(input.path, first.path, parameter.name, value, firstValue);
  }
  return {};
}

const std::vector<Parameter<PictureFacts>>& PictureParameters() {
  using P = PictureFacts;
  static const std::vector<Parameter<P>> list{
      {"the video codec", [](const P& p) { return p.codec; }},
      {"the video profile", [](const P& p) { return Or(p.profile, "none"); }},
      {"the picture", [](const P& p) { return Size(p); }},
      {"the pixel shape", [](const P& p) { return Or(p.pixelShape, "not given"); }},
      {"the pixel format", [](const P& p) { return Or(p.pixelFormat, "not given"); }},
      {"the frame rate", [](const P& p) { return Or(p.frameRate, "not given"); }},
      {"the field order", [](const P& p) { return Or(p.fieldOrder, "not given"); }},
      {"the rotation", [](const P& p) { return std::to_string(p.rotation) + " degrees"; }},
  };
  return list;
}

const std::vector<Parameter<SoundFacts>>& SoundParameters() {
  using S = SoundFacts;
  static const std::vector<Parameter<S>> list{
      {"the sound codec", [](const S& s) { return s.codec; }},
      {"the sound profile", [](const S& s) { return Or(s.profile, "none"); }},
      {"the sample rate", [](const S& s) { return std::to_string(s.sampleRate) + " Hz"; }},
      {"the number of channels", [](const S& s) { return std::to_string(s.channels); }},
      {"the channel layout", [](const S& s) { return Or(s.layout, "not given"); }},
  };
  return list;
}

// The configuration data means nothing to a reader: it is told as a difference without
// its values.
std::string Configuration(const InputFacts& input, const InputFacts& first, const char* name) {
  return Quoted(input.path) + ": " + name + " differs from that of " + Quoted(first.path) + ".";
}

}  // namespace

std::string ShownName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string FirstMismatch(const std::vector<InputFacts>& inputs) {
  if (inputs.empty()) return {};
  const InputFacts& first = inputs.front();
  for (const InputFacts& input : inputs) {
    if (!input.picture)
      return Quoted(input.path) + ": there is no picture to copy; it holds " + Streams(input) + ".";
    if (&input == &first) continue;
    if (input.fileType != first.fileType)
      return Difference(input.path, first.path, "the file type", input.fileType, first.fileType);
    if (input.sound.has_value() != first.sound.has_value())
      return Quoted(input.path) + ": it holds " + Streams(input) + "; " + Quoted(first.path) +
             " holds " + Streams(first) + ".";
    std::string mismatch =
        Compare(PictureParameters(), input, *input.picture, first, *first.picture);
    if (mismatch.empty() && input.sound)
      mismatch = Compare(SoundParameters(), input, *input.sound, first, *first.sound);
    // The configuration last: a difference a user can see is the better reason.
    if (mismatch.empty() && input.picture->configuration != first.picture->configuration)
      mismatch =
          Configuration(input, first, "the video codec's configuration (its parameter sets)");
    if (mismatch.empty() && input.sound && input.sound->configuration != first.sound->configuration)
      mismatch = Configuration(input, first, "the sound codec's configuration");
    if (!mismatch.empty()) return mismatch;
  }
  return {};
}

std::string CopyRefusal(const std::string& mismatch) {
  return "These videos cannot be joined without re-encoding: " + mismatch +
         " A profile that re-encodes will join them.";
}

}  // namespace vuvide
