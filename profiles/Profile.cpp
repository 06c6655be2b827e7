#include "profiles/Profile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Failure.h"
#include "core/IniFile.h"

namespace vuvide {

const std::array<SettingInfo, kSettingCount>& Settings() {
  // MEncoder itself splits -lavcopts at every ":"; the encoder program writes an
  // "aspect=16:9" it is given as the ratio 16/9, so the default can stay in this form.
  static const std::array<SettingInfo, kSettingCount> list{{
      {Setting::VideoCodec, "Video Codec", false, "mpeg4"},
      {Setting::VideoSize, "Video Size", false, "640:480"},
      {Setting::VideoBitrate, "Video Bitrate", true, nullptr},
      {Setting::Aspect, "Aspect", false, "16:9"},
      {Setting::AudioCodec, "Audio Codec", false, "ac3"},
      {Setting::Mp3Encode, "MP3 Encode", false, "vbr"},
      {Setting::VbrQuality, "VBR Quality", false, "6"},
      {Setting::AbrCbrBitrate, "ABR CBR Bitrate", true, "224"},
      {Setting::AudioBitrate, "Audio Bitrate", true, nullptr},
      {Setting::SampleRate, "Sample Rate", true, nullptr},
      {Setting::Channels, "Channels", false, "2"},
      {Setting::VideoQuality, "Video Quality", false, ""},
      {Setting::EncoderSpeed, "Encoder Speed", false, ""},
      {Setting::FrameRate, "Frame Rate", false, ""},
  }};
  return list;
}

const SettingInfo& InfoOf(Setting setting) {
  return Settings()[static_cast<std::size_t>(setting)];
}

namespace {

[[noreturn]] void NoProfile(const std::string& path, const std::string& fault) {
  throw Failure("The profile " + path + " cannot be loaded: " + fault);
}

// The file is checked before the INI reading sees it: a file of any size or content
// must end in a message, not in a reading without end.
void CheckProfileFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) NoProfile(path, error.message());
  if (size > kMaxProfileBytes)
    NoProfile(path, "the file is larger than " + std::to_string(kMaxProfileBytes / 1024) +
                        " KiB, which no profile is");
  std::ifstream in(path, std::ios::binary);
  std::string content(static_cast<std::size_t>(size), '\0');
  if (!in.read(content.data(), static_cast<std::streamsize>(content.size())))
    NoProfile(path, "the file cannot be read");
  if (content.find('\0') != std::string::npos) NoProfile(path, "it is not a text file");
}

// One setting section as a load puts it into its chooser: Items captions (missing ones
// empty), the choice Index selected when it lies in range (else none) and the selected
// caption as the text. Malformed Items and Index read as 0 and -1.
ChooserState ReadSetting(const IniSnapshot& ini, const std::string& path, Setting setting) {
  const std::string section = InfoOf(setting).section;
  ChooserState state;
  const int items = ini.ReadInteger(section, "Items", 0);
  if (items > kMaxProfileChoices)
    NoProfile(path, "the section \"" + section + "\" lists " + std::to_string(items) +
                        " choices, more than " + std::to_string(kMaxProfileChoices));
  for (int i = 0; i < items; ++i)
    state.choices.push_back(ini.ReadString(section, "Caption" + std::to_string(i), ""));
  const int index = ini.ReadInteger(section, "Index", -1);
  if (index >= 0 && index < items) {
    state.selected = index;
    state.text = state.choices[static_cast<std::size_t>(index)];
  }
  return state;
}

// An output type names the output's extension: letters and digits only, so that no
// profile can put a separator or ".." into the output's name.
bool IsTypeText(const std::string& type) {
  if (type.empty() || type.size() > kMaxTypeLength) return false;
  for (const char c : type)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

ProfileContents ReadProfile(const std::string& path) {
  CheckProfileFile(path);
  const IniSnapshot ini(path);
  ProfileContents contents;
  contents.copy = ini.ReadInteger("Main", "Copy", 0) == 1;
  // A copy profile writes its inputs' own type and names none.
  const std::string type = ini.ReadString("Main", "Type", contents.copy ? "" : "avi");
  if (!(contents.copy && type.empty()) && !IsTypeText(type))
    NoProfile(path, "its type \"" + type +
                        "\" is no file extension (letters and digits only, at most " +
                        std::to_string(kMaxTypeLength) + ")");
  contents.extension = type.empty() ? "" : "." + type;
  for (const SettingInfo& info : Settings())
    contents.settings[static_cast<std::size_t>(info.setting)] =
        ReadSetting(ini, path, info.setting);
  return contents;
}

std::string ProfileSettingsProblem(const std::string& path) {
  const IniSnapshot ini(path);
  // A copy profile joins without encoding: it has no settings to give.
  if (ini.ReadInteger("Main", "Copy", 0) == 1) return {};
  for (const Setting setting : {Setting::VideoCodec, Setting::AudioCodec}) {
    const std::string section = InfoOf(setting).section;
    if (ini.ReadInteger(section, "Items", 0) <= 0)
      return "The profile " + path + " has no video and sound settings (its section \"" + section +
             "\" lists no choices). Please choose another profile.";
  }
  return {};
}

bool IsCopyProfile(const std::string& path) {
  return ReadIniInteger(path, "Main", "Copy", 0) == 1;
}

std::string ReadSettingDescription(const std::string& profilePath, Setting setting) {
  return ReadIniString(profilePath, InfoOf(setting).section, "Description", "");
}

std::string ReadSettingToken(const std::string& profilePath, Setting setting, int selected) {
  const SettingInfo& info = InfoOf(setting);
  return ReadIniString(profilePath, info.section, "value" + std::to_string(selected),
                       info.tokenDefault ? info.tokenDefault : "");
}

std::optional<int> ParseWholeNumberText(const std::string& text) {
  std::string_view digits(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  long long magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace vuvide
