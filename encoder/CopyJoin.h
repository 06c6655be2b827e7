#pragma once
// The join without re-encoding ("-ovc copy -oac copy"): every picture and sound packet
// of every input copied unchanged into one output, nothing decoded or encoded.
//
// The inputs are compared first (tasks/StreamFacts.h); when they differ nothing is
// written and the reason names the input and the parameter. Of each input one picture
// and one sound are kept, every other stream is left out. Each input starts where the
// one before it ended, measured by its picture: the sound keeps its place against the
// picture, a packet of sound before the picture's start or after its end is left out, and
// a clip whose sound is shorter leaves a gap rather than moving what follows. MP4, MOV
// and Matroska outputs get one chapter per input, named after its file.
#include <string>
#include <string_view>

#include "encoder/Arguments.h"

namespace vuvide::encoder {

// libavformat's muxer for a copy's output by the name's extension, any letter case:
// .mp4 .m4v .mov .3gp .mkv .webm .ts .m2ts .mts .avi .mpg .mpeg .vob .flv. Empty for
// any other.
std::string CopyContainerFor(std::string_view outputPath);

// Carries out a copy request. Throws Failure naming the file concerned.
void CopyJoin(const Request& request);

}  // namespace vuvide::encoder
