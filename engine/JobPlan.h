#pragma once
// Everything a job needs, as plain values: the window fills it at Start from the task
// rows, the output choices and the Settings, and hands it to the job.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/InputChecks.h"

namespace vuvide {

struct JobInput {
  JobInput() = default;
  JobInput(std::string inputPath, double length, FileStamp probed = {})
      : path(std::move(inputPath)), lengthSeconds(length), stamp(probed) {}

  std::string path;
  // The row's play time in seconds as its length text gives it; -1 when that is no time
  // text. A play time that is not positive counts 0 in the progress sums.
  double lengthSeconds = -1;
  // The file's stamp when it was probed; unknown: it is not probed again at Start.
  FileStamp stamp;
};

struct JobPlan {
  std::string encoderPath;
  std::vector<JobInput> inputs;
  // "width:height" and the frame rate ("30", "30000/1001") for the conversion runs.
  std::string frameSize;
  std::string frameRate = "30";
  // Profiles of today's codecs: the pictures are encoded once, in the conversion, with these
  // video options (see BuildConversionVideoOptions); empty for the intermediate format.
  std::string conversionVideo;
  // Builds the joining options; called once the conversion pass has converted every row.
  std::function<std::string()> joinOptions;
  // The profile joins without re-encoding: the inputs are compared first and then
  // copied into the output by one run, without a conversion pass (engine/CopyJob.h).
  bool copy = false;
  // The "Temp Dir" value as the Settings show it, and the folder used when that one
  // cannot be had.
  std::string tempDir;
  std::string fallbackTempFolder;
  // The output file: checked by Start, with the output type's extension.
  std::string output;
  std::string outputExtension;
  // An existing output is kept and the join writes the first free <name>_N<extension>
  // beside it.
  bool renameExisting = false;
  // Asked (with the output's name) whether a file of that name that appeared while the
  // job ran may be replaced, when "Ask me." is chosen; unset, or false: the joined file
  // takes the first free <name>_N<extension> instead. A file that was there at Start is
  // replaced without asking unless the rename choice is set.
  std::function<bool(const std::string& output)> askReplaceAppeared;
  // Probes a changed input again at Start; unset: nothing is probed again.
  LengthProbe probeLength;
  // An encoder run that writes nothing for this long is taken as hung and ended.
  int silenceLimitMs = 60000;
  // Completion actions, the first that applies is taken.
  bool turnOff = false;
  bool exitProgram = false;
  bool openFolder = false;
  // Where the job writes its log; empty for none.
  std::string logFolder;
  // The product's name, for the message about an encoder that cannot start.
  std::string productName;
};

}  // namespace vuvide
