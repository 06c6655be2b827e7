#pragma once
// Starting a job, for every front end alike: the checks of what the user gave (in the
// order the window tells them), and the plan made from it. The window shows a verdict
// in a message box and moves the focus; the command line prints it. No rule of a job's
// start lives in a front end.
#include <functional>
#include <string>
#include <vector>

#include "core/SettingsFile.h"
#include "engine/JobPlan.h"
#include "profiles/Profile.h"

namespace vuvide {

// What to do with an output file that is there already.
enum class ExistingOutput {
  Ask,        // ask the user whether to overwrite it
  Overwrite,  // the join replaces it (only once it is whole)
  Rename,     // the join writes the first free <name>_N beside it
  Refuse,     // nothing starts
};

// What the user gave, as plain values.
struct StartFacts {
  std::vector<std::string> inputs;  // the task rows' files, in order
  std::string output;               // the output file as typed
  std::string outputExtension;      // the profile's output type, with its point
  std::string tempDir;              // the "Temp Dir" setting
  ExistingOutput existing = ExistingOutput::Ask;
  // What the output choices lack for a job (JobSelectionProblem), asked only once every
  // check before it has passed; empty when nothing. None: nothing lacks.
  std::function<std::string()> selectionProblem;
};

// The control a refused Start gives the focus to.
enum class StartFocus { None, TaskList, OutputFile, Profile };

struct StartVerdict {
  enum class Kind {
    Go,    // start the job with output
    Tell,  // show text (information icon, OK) and start nothing
    Ask,   // ask text (question icon, Yes and No); Yes: check again with Overwrite
  };
  Kind kind = Kind::Go;
  std::string text;
  std::string caption;
  StartFocus focus = StartFocus::None;
  // The output with the output type's extension, once the name has been found usable
  // (the window shows it in the output box); empty before.
  std::string output;
};

StartVerdict CheckJobStart(const StartFacts& facts);

// Everything besides the inputs and the output that a plan needs from where the program
// runs.
struct PlanContext {
  std::string encoderPath;
  std::string fallbackTempFolder;
  std::string logFolder;
  std::string productName;
};

// The plan of a job: the inputs with their play times, the frame size and joining
// options of the selection (the option tokens read from the profile when the join needs
// them), the output that CheckJobStart gave, and the settings' temp folder, existing
// output choice and completion actions.
JobPlan MakeJobPlan(const std::vector<JobInput>& inputs, const OutputSelection& selection,
                    const std::string& profilePath, const std::string& output,
                    const std::string& outputExtension, const SettingsSnapshot& settings,
                    const PlanContext& context);

}  // namespace vuvide
