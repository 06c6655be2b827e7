/*
 * Builds MEncoder option text from an OutputSelection and a profile path. Each setting's token is
 * read from the profile file by the chooser's selected index (Token). A few values come from the
 * chooser text as it stands: the audio codec's caption, the bitrates and the sample rate. Tokens
 * that follow the footage are resolved against a Footage record, with fixed fallbacks when it is
 * empty. BuildJoinOptions assembles the whole line, BuildConversionVideoOptions cuts its video
 * part, and JobSelectionProblem uses GetFrameSize and BuildJoinOptions to check a job before it
 * starts.
 */
#include "profiles/OptionBuilder.h"

#include <array>

#include "core/PathRoutines.h"

namespace vuvide {
namespace {

// The profile lookup uses the chooser's selected index, not its shown text.
std::string Token(const OutputSelection& selection, const std::string& profilePath,
                  Setting setting) {
  return ReadSettingToken(profilePath, setting, selection[setting].selected);
}

// The MP2 limit applies to the option text only; the chooser keeps what it holds.
std::string LimitedAudioBitrate(const OutputSelection& selection) {
  const std::string& bitrate = selection[Setting::AudioBitrate].text;
  if (selection[Setting::AudioCodec].text != "MP2") return bitrate;
  // Example: MP2 with "192" gives "128", and "96" stays "96". A text that does not parse, such as
  // "abc", is returned unchanged.
  const auto number = ParseWholeNumberText(bitrate);
  if (number && *number > 128) return "128";
  return bitrate;
}

// Size when the footage gave none: the common HD frame.
constexpr const char* kUnknownFootageSize = "1280:720";
// MEncoder's frame rate, which the intermediates of older profiles keep.
constexpr const char* kClassicFrameRate = "30";

// Example: 1920 and 1080 give "1920:1080", the form written after "scale=".
std::string SizeText(int width, int height) {
  return std::to_string(width) + ":" + std::to_string(height);
}

// "a,b" of the non-empty texts.
std::string CommaList(const std::string& first, const std::string& second) {
  // With one side empty no stray comma appears: ("a", "") gives "a".
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + "," + second;
}

// The video encoder and its options, pieces 2 to 6 of the option string, for today's
// codecs: MEncoder's own x264 spelling, or lavc with the encoder's options after "o=".
std::string ModernVideoPart(const std::string& videoCodec, const std::string& quality,
                            const std::string& speed, const std::string& bitrateText,
                            const std::string& aspect) {
  // A bitrate goes in only when no quality token is chosen, since the quality replaces it. x264
  // spells it "bitrate=" and lavc spells it "vbitrate=".
  const std::string rate =
      quality.empty() ? (videoCodec == "x264" ? "bitrate=" : "vbitrate=") + bitrateText : "";
  if (videoCodec == "x264") {
    // Example: no quality, speed "s" and bitrate "2000" give "x264 -x264encopts bitrate=2000:s".
    // The aspect is not part of the x264 spelling.
    std::string options = quality.empty() ? rate : quality;
    if (!speed.empty()) options += ":" + speed;
    return "x264 -x264encopts " + options;
  }
  std::string options = "vcodec=" + videoCodec;
  if (!rate.empty()) options += ":" + rate;
  const std::string own = CommaList(quality, speed);
  // Example: codec "c", quality "q", no speed and aspect "autoaspect" give "lavc -lavcopts
  // vcodec=c:o=q:autoaspect", with no bitrate because the quality is set.
  if (!own.empty()) options += ":o=" + own;
  return "lavc -lavcopts " + options + ":" + aspect;
}

}  // namespace

bool FollowsFootage(const OutputSelection& selection, const std::string& profilePath) {
  // In manual mode the size is typed, so only the frame rate can still follow the footage. The
  // rate follows the first input only, never the largest.
  const std::string size =
      selection.manualSize ? "" : Token(selection, profilePath, Setting::VideoSize);
  const std::string rate = Token(selection, profilePath, Setting::FrameRate);
  return size == kFirstInputToken || size == kLargestInputToken || rate == kFirstInputToken;
}

std::string GetFrameSize(const OutputSelection& selection, const std::string& profilePath,
                         const Footage& footage) {
  // Manual texts are joined unchecked, so "640" and "" give "640:". JobSelectionProblem rejects
  // that later.
  if (selection.manualSize) return selection.widthText + ":" + selection.heightText;
  const std::string token = Token(selection, profilePath, Setting::VideoSize);
  const bool first = token == kFirstInputToken;
  if (!first && token != kLargestInputToken) return token;
  // An input without a picture (sound only) lends no size: the other choice stands in.
  if (first && footage.firstWidth > 0 && footage.firstHeight > 0)
    return SizeText(footage.firstWidth, footage.firstHeight);
  // Reached for largest-input, and for first-input when the first input had no picture. Example: a
  // first input of 0 by 0 with a largest of 1920 by 1080 gives "1920:1080". With no picture
  // anywhere, or with the empty Footage that JobSelectionProblem passes, the result is "1280:720".
  if (footage.largestWidth > 0 && footage.largestHeight > 0)
    return SizeText(footage.largestWidth, footage.largestHeight);
  return kUnknownFootageSize;
}

std::string GetFrameRate(const OutputSelection& selection, const std::string& profilePath,
                         const Footage& footage) {
  const std::string token = Token(selection, profilePath, Setting::FrameRate);
  // An empty token stands for a profile without a frame-rate choice.
  if (token.empty()) return kClassicFrameRate;
  if (token != kFirstInputToken) return token;
  // A first input whose probe found no rate falls back to the same "30".
  return footage.firstRate.empty() ? kClassicFrameRate : footage.firstRate;
}

namespace {

// Profiles of today's codecs: MEncoder's x264, or a quality or speed choice.
bool IsTodaysCodec(const OutputSelection& selection, const std::string& profilePath) {
  return Token(selection, profilePath, Setting::VideoCodec) == "x264" ||
         !Token(selection, profilePath, Setting::VideoQuality).empty() ||
         !Token(selection, profilePath, Setting::EncoderSpeed).empty();
}

}  // namespace

std::string BuildConversionVideoOptions(const OutputSelection& selection,
                                        const std::string& profilePath, const Footage& footage) {
  if (IsCopyProfile(profilePath) || !IsTodaysCodec(selection, profilePath)) return {};
  const std::string join = BuildJoinOptions(selection, profilePath, footage);
  // Each line from a modern profile holds " -oac " after the video piece, so the cut keeps " -ovc
  // ..." up to the sound.
  return join.substr(0, join.find(" -oac "));
}

std::string BuildJoinOptions(const OutputSelection& selection, const std::string& profilePath,
                             const Footage& footage) {
  // MEncoder's own spelling of a join that copies every packet unchanged.
  if (IsCopyProfile(profilePath)) return " -ovc copy -oac copy";
  const std::string videoCodec = Token(selection, profilePath, Setting::VideoCodec);
  // Chooser index 0 means automatic aspect. Any other index looks up the token and writes
  // "aspect=<token>".
  const std::string aspect = selection[Setting::Aspect].selected == 0
                                 ? "autoaspect"
                                 : "aspect=" + Token(selection, profilePath, Setting::Aspect);
  const std::string audioCodec = Token(selection, profilePath, Setting::AudioCodec);
  const std::string audioBitrate = LimitedAudioBitrate(selection);
  const std::string channels = Token(selection, profilePath, Setting::Channels);
  const std::string mode = Token(selection, profilePath, Setting::Mp3Encode);
  std::string quality;
  std::string bitrate;
  // Only the token that the mode uses is read: VBR needs the quality, other modes the ABR/CBR
  // bitrate. The unused one stays empty.
  if (mode == "vbr")
    quality = Token(selection, profilePath, Setting::VbrQuality);
  else
    bitrate = Token(selection, profilePath, Setting::AbrCbrBitrate);
  const std::string frameSize = GetFrameSize(selection, profilePath, footage);
  const std::string videoQuality = Token(selection, profilePath, Setting::VideoQuality);
  const std::string speed = Token(selection, profilePath, Setting::EncoderSpeed);
  const bool modern = IsTodaysCodec(selection, profilePath);

  // The encoder branch is chosen by the chooser's caption, while the lavc codec name written below
  // is the profile token.
  const std::string& audioText = selection[Setting::AudioCodec].text;
  std::string audioEncoder;
  std::string audioFlag;
  std::string audioOptions;
  if (audioText == "MP3") {
    audioEncoder = "mp3lame";
    audioFlag = "-lameopts";
    // Example: a mode token m with bitrate "192" gives "m:br=192", and VBR with quality 4 gives
    // "vbr=2:q=4".
    audioOptions = mode == "vbr" ? "vbr=2:q=" + quality : mode + ":" + "br=" + bitrate;
  } else if (audioText == "PCM") {
    audioEncoder = "pcm";
  } else {
    audioEncoder = "lavc";
    audioFlag = "-lavcopts";
    audioOptions = "acodec=" + audioCodec + ":" + "abitrate=" + audioBitrate;
  }
  // Older profiles write the video bitrate text as typed, plus a fixed mbd=2.
  const std::string videoOptions = "vcodec=" + videoCodec + ":" +
                                   "vbitrate=" + selection[Setting::VideoBitrate].text + ":" +
                                   "mbd=2:" + aspect;

  // The 27 pieces of the option string (2 to 6 as one), joined without any other
  // separator. With PCM the flag and the options are empty and their blanks remain.
  // Profiles of today's codecs spell pieces 2 to 6 their own way.
  const std::string video = modern ? ModernVideoPart(videoCodec, videoQuality, speed,
                                                     selection[Setting::VideoBitrate].text, aspect)
                                   : "lavc -lavcopts " + videoOptions;
  // The result begins with " -ovc " and ends with the sample-rate text as typed. With PCM three
  // blanks stand between "pcm" and "-channels".
  const std::array<std::string, 23> pieces{" -ovc ",
                                           video,
                                           " ",
                                           "-oac",
                                           " ",
                                           audioEncoder,
                                           " ",
                                           audioFlag,
                                           " ",
                                           audioOptions,
                                           " ",
                                           "-channels",
                                           " ",
                                           channels,
                                           " ",
                                           "-vf",
                                           " ",
                                           "scale=",
                                           frameSize,
                                           " ",
                                           "-srate",
                                           " ",
                                           selection[Setting::SampleRate].text};
  std::string result;
  for (const std::string& piece : pieces) result += piece;
  // A profile without a frame-rate choice gets no -ofps at all, even though GetFrameRate alone
  // would give "30".
  if (!Token(selection, profilePath, Setting::FrameRate).empty())
    result += " -ofps " + GetFrameRate(selection, profilePath, footage);
  return result;
}

std::string JobSelectionProblem(const OutputSelection& selection, const std::string& profilePath,
                                bool profileLoaded) {
  // A path to a file that no longer exists also counts as no profile.
  if (!profileLoaded || !FileExists(profilePath))
    return "No output profile is loaded. Please choose a profile.";
  if (std::string problem = ProfileSettingsProblem(profilePath); !problem.empty()) return problem;
  // No footage is passed here, so a size that follows the footage resolves to 1280:720 and passes.
  // Only manual texts and fixed tokens can fail this check.
  const std::string frameSize = GetFrameSize(selection, profilePath);
  const auto colon = frameSize.find(':');
  const auto positive = [](const std::string& text) {
    const auto number = ParseWholeNumberText(text);
    return number && *number > 0;
  };
  // Examples: "640:480" passes, while "640", "0:480" and "640:" fail.
  if (colon == std::string::npos || !positive(frameSize.substr(0, colon)) ||
      !positive(frameSize.substr(colon + 1)))
    return "The output size \"" + frameSize +
           "\" is not a width and a height. Please check the output settings.";
  if (BuildJoinOptions(selection, profilePath).empty())
    return "The output settings give no encoder options. Please choose another profile.";
  return {};
}

}  // namespace vuvide
