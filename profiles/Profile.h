#pragma once
// Profile files and the current output selection.
//
// A profile is a read-only INI file in the program folder's "Profiles" folder: section
// "Main" names the output file type, and each of eleven setting sections lists the
// choices of one chooser of the output settings dialog (Items, Caption0..., Index,
// Description) with, where a choice stands for an encoder option value, its token
// (value0...). Section and key names match without regard to letter case.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vuvide {

// The settings, in the order in which a profile is loaded: the eleven of every profile,
// then those of today's codecs, which older profiles leave out (an empty chooser).
enum class Setting : int {
  VideoCodec,
  VideoSize,
  VideoBitrate,
  Aspect,
  AudioCodec,
  Mp3Encode,
  VbrQuality,
  AbrCbrBitrate,
  AudioBitrate,
  SampleRate,
  Channels,
  // A constant quality ("crf=20") or, with no token, the video bitrate.
  VideoQuality,
  // The encoder's speed against file size ("preset=medium").
  EncoderSpeed,
  // Frames per second of the intermediates and the output.
  FrameRate,
};
inline constexpr std::size_t kSettingCount = 14;

struct SettingInfo {
  Setting setting;
  const char* section;       // the profile section, also the chooser's hint text
  bool freeText;             // a free-text chooser; otherwise a list chooser
  const char* tokenDefault;  // the token when the "value" key is missing; null: no tokens
};

// Every setting in load order.
const std::array<SettingInfo, kSettingCount>& Settings();
const SettingInfo& InfoOf(Setting setting);

// One chooser's state: its choices, the selected choice number (-1 for none) and its
// text (a list chooser's text is the selected caption; a free-text chooser's text is
// whatever was typed or picked).
struct ChooserState {
  std::vector<std::string> choices;
  int selected = -1;
  std::string text;

  bool operator==(const ChooserState&) const = default;
};

// The current output choices of the running program. At start every chooser is empty,
// the size comes from the "Video Size" list and the width and height texts are empty.
struct OutputSelection {
  std::array<ChooserState, kSettingCount> choosers;
  bool manualSize = false;
  std::string widthText;
  std::string heightText;

  ChooserState& operator[](Setting s) { return choosers[static_cast<std::size_t>(s)]; }
  const ChooserState& operator[](Setting s) const { return choosers[static_cast<std::size_t>(s)]; }
};

// A profile as a load puts it into the output selection: the output extension and every
// setting's chooser state, in load order.
struct ProfileContents {
  std::string extension;
  // "Copy=1" in "Main": the join copies the inputs' packets without re-encoding; the
  // output takes the first input's file type, so extension is empty unless a "Type" is
  // given.
  bool copy = false;
  std::array<ChooserState, kSettingCount> settings;
};

// Limits of a profile file: a larger file, or a setting with more choices, is no profile.
inline constexpr std::uintmax_t kMaxProfileBytes = 1u << 20;
inline constexpr int kMaxProfileChoices = 1000;

// True when the profile at path joins without re-encoding ("Copy=1" in "Main").
bool IsCopyProfile(const std::string& path);

// Reads the whole profile at path. A file that is too large, holds zero bytes (not a
// text file), gives a type that is not letters and digits only (a type such as
// "/../../evil.avi" would write elsewhere) or gives a setting more than
// kMaxProfileChoices choices throws Failure
// with a message naming the file and the fault; nothing is half read then.
ProfileContents ReadProfile(const std::string& path);

// The longest output type (the extension without its point) a profile may give.
inline constexpr std::size_t kMaxTypeLength = 16;

// Why the profile at path cannot make an output: it lists no video codec or no sound
// codec choices (a copy profile, "[Main] Copy=1", needs none). Empty when it can.
std::string ProfileSettingsProblem(const std::string& path);

// The "Description" line of the setting's section; empty when missing.
std::string ReadSettingDescription(const std::string& profilePath, Setting setting);

// The token of the selected choice: key "value" + the choice number (so "value-1" when
// nothing is selected), or the setting's token default when the key is missing.
std::string ReadSettingToken(const std::string& profilePath, Setting setting, int selected);

// A whole number as the dialog and the option builder accept it: an optional sign and
// decimal digits only, within the signed 32-bit range. No blanks, no hexadecimal: the
// text goes onto the encoder's command line, where either would break the option.
std::optional<int> ParseWholeNumberText(const std::string& text);

}  // namespace vuvide
