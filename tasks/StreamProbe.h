#pragma once
// Describes inputs with FFmpeg's reader (libavformat) for the copy join: MediaInfo does
// not give what decides whether packets can be copied from one file into another (the
// codec's configuration data, such as H.264's parameter sets). Used by the job before
// anything runs and by asapi.dll before it writes a copy.
#include <string>
#include <vector>

#include "tasks/StreamFacts.h"

struct AVFormatContext;

namespace vuvide {

// The streams a copy keeps of an opened input: the first video stream that is no cover
// picture and the first audio stream; -1 for none.
struct KeptStreams {
  int picture = -1;
  int sound = -1;
};
KeptStreams KeptStreamsOf(const AVFormatContext* format);

// The facts of an input that is open with its stream information read.
InputFacts FactsOf(const std::string& path, const AVFormatContext* format);

// Opens, reads the stream information and describes the input. Throws std::runtime_error
// with a reason that names the file when it cannot be read.
InputFacts DescribeInput(const std::string& path);

// Why these inputs cannot be joined by copying, as the user reads it: the refusal that
// names the first input that differs and the parameter, or a reason naming an input that
// cannot be read. Empty when they can.
std::string CopyProblem(const std::vector<std::string>& paths);

}  // namespace vuvide
