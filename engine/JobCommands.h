#pragma once
// The command lines and file names of a job: plain functions the passes and Start use.
#include <string>
#include <string_view>
#include <vector>

namespace vuvide {

// TempFolder + row + ".avi": the intermediate file of a row (row from 0).
std::string IntermediatePath(const std::string& tempFolder, int row);

// The conversion run of one row: a blank, the quoted input, " -o ", the quoted
// intermediate, " -oac mp3lame -ovc lavc -ofps ", the frame rate, " -vf scale=" and the
// frame size. The rate is 30 but for profiles that choose one (the first input's rate).
// With video options (profiles of today's codecs, see BuildConversionVideoOptions) the
// pictures are encoded for the output here and the sound kept exact for the join's one
// encode: " -oac pcm", the options, then " -ofps " and " -vf scale=" as above.
std::string ConversionCommandLine(const std::string& input, const std::string& intermediate,
                                  const std::string& frameSize, const std::string& frameRate = "30",
                                  const std::string& videoOptions = {});

// The joining run: each intermediate quoted after a blank, " -o ", the quoted output,
// a blank and the options (which begin with a blank themselves).
std::string JoiningCommandLine(const std::vector<std::string>& intermediates,
                               const std::string& output, const std::string& options);

// The output's folder + its name without extension + "_" + index + outputExtension.
std::string RenamedOutput(const std::string& output, const std::string& outputExtension,
                          int index = 1);

// The output text with outputExtension appended unless its file-name part already ends
// in that extension (from its last point on, compared without regard to letter case).
std::string WithOutputExtension(const std::string& output, const std::string& outputExtension);

// Prepares the folder of the intermediates from the Temp Dir preference: the text with
// a separator added, created (one level) when missing; when that fails, fallbackFolder
// (ending in the separator), created with its parents when missing. Returns the folder, or an empty
// text with the reason in problem when no usable folder could be had.
std::string PrepareTempFolder(const std::string& tempDir, const std::string& fallbackFolder,
                              std::string& problem);

// The encoder's reason for a failure: the last non-empty line of its output (lines end
// at "\n" or "\r") that holds no "Pos:" and is no warning, without blanks around it;
// empty when none.
std::string LastReasonLine(std::string_view output);

}  // namespace vuvide
