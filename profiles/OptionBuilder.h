#pragma once
// Turns the current output selection and the chosen profile into MEncoder arguments.
// The option tokens are read afresh from the profile file; everything else comes from
// the selection as it stands. Nothing is validated here: free texts go out as typed.
//
// Choices that follow the footage ("Same as the first input", "Largest input", the first
// input's frame rate) have tokens that name what they follow; they are resolved here from
// the inputs as probed at Start, so the encoder only ever sees sizes and rates.
#include <string>

#include "profiles/Profile.h"

namespace vuvide {

// Tokens of choices that follow the footage, in "Video Size" and "Frame Rate".
inline constexpr const char* kFirstInputToken = "first-input";
inline constexpr const char* kLargestInputToken = "largest-input";

// The inputs' pictures as the probe sees them: displayed sizes (turned upright, pixel shape
// applied, even) and the first input's frame rate ("30000/1001", "25"). Zero or empty
// where the probe found no picture.
struct Footage {
  int firstWidth = 0;
  int firstHeight = 0;
  int largestWidth = 0;  // of the input with the most displayed pixels
  int largestHeight = 0;
  std::string firstRate;
};

// Whether the selected size or frame rate follows the footage, so that Start must probe
// the inputs' pictures.
bool FollowsFootage(const OutputSelection& selection, const std::string& profilePath);

// The frame size, "width:height", that the conversion pass writes after "-vf scale=":
// the "Video Size" token in list mode, the width and height texts in manual mode.
std::string GetFrameSize(const OutputSelection& selection, const std::string& profilePath,
                         const Footage& footage = {});

// The frame rate that the conversion pass writes after "-ofps": the "Frame Rate" token,
// or "30" for a profile without that choice.
std::string GetFrameRate(const OutputSelection& selection, const std::string& profilePath,
                         const Footage& footage = {});

// The joining options: " -ovc lavc -lavcopts <video options> -oac <audio encoder> <flag>
// <audio options> -channels <n> -vf scale=<size> -srate <rate>", beginning with a blank
// and ending with the sample-rate text.
//
// Profiles of today's codecs add to it: the video codec token "x264" gives MEncoder's
// "-ovc x264 -x264encopts <quality>:<speed>"; for other codecs the quality and speed
// tokens go into "-lavcopts ...:o=<quality>,<speed>"; a quality token replaces the
// video bitrate; a chosen frame rate ends the line with " -ofps <rate>".
//
// With the audio codec "MP2" an audio bitrate above 128 goes out as 128. An audio
// bitrate text that is not a whole number goes out unchanged: nothing here decides what
// it should have been.
//
// A profile that joins without re-encoding ("Copy=1") gives " -ovc copy -oac copy".
std::string BuildJoinOptions(const OutputSelection& selection, const std::string& profilePath,
                             const Footage& footage = {});

// The conversion's video options for profiles of today's codecs, which encode each input's
// pictures once, in the conversion, for the join to copy: the joining options up to their
// sound (" -ovc x264 -x264encopts ..." or " -ovc lavc -lavcopts vcodec=..."). Empty for the
// other profiles, whose conversion writes the intermediate format.
std::string BuildConversionVideoOptions(const OutputSelection& selection,
                                        const std::string& profilePath,
                                        const Footage& footage = {});

// What a job needs from the output choices, checked before it starts: a loaded profile
// at profilePath, a frame size of two positive whole numbers, and joining options.
// Empty when all is well, else the message for the user.
std::string JobSelectionProblem(const OutputSelection& selection, const std::string& profilePath,
                                bool profileLoaded);

}  // namespace vuvide
