/*
 * Decides whether a job may start and builds its plan. CheckJobStart runs its checks in a fixed
 * order and returns at the first one that refuses, so each later check can rely on the earlier
 * ones having passed. The output in its verdict, the name with the output type's extension, is the
 * output that MakeJobPlan takes. MakeJobPlan copies the settings and context into a JobPlan and
 * probes the footage only when the selection follows it.
 */
#include "engine/JobStart.h"

#include "core/PathRoutines.h"
#include "engine/JobCommands.h"
#include "engine/OutputSafety.h"
#include "profiles/Footage.h"
#include "profiles/OptionBuilder.h"
#include "tasks/MediaProbe.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace {

// Builds a refusal that asks nothing. The output stays empty for the checks that fail before the
// name has been found usable.
StartVerdict Tell(const std::string& text, const std::string& caption, StartFocus focus,
                  const std::string& output = {}) {
  return {StartVerdict::Kind::Tell, text, caption, focus, output};
}

}  // namespace

StartVerdict CheckJobStart(const StartFacts& facts) {
  if (facts.inputs.size() < 2)
    return Tell("Please add at least 2 videos to the task for joining.", "Add More Videos",
                StartFocus::None);
  const std::string folder = ExtractFilePath(facts.output);
  if (folder.empty() || !DirectoryExists(folder))
    return Tell("The output path does not exist. Please specify another one.",
                "Output path does not exist", StartFocus::OutputFile);
  if (ExtractFileName(facts.output).empty())
    return Tell("Please specify the output file.", "Icorrect Filename", StartFocus::OutputFile);
  // The extension is added before the safety and existence checks, so they look at the file the
  // job would really write.
  const std::string output = WithOutputExtension(facts.output, facts.outputExtension);
  // Whatever the existing output choice, the output never takes the place of an input.
  const std::string unsafe =
      OutputProblem(facts.inputs, output, AddTrailingBackslash(facts.tempDir));
  if (!unsafe.empty()) return Tell(unsafe, "Unsafe Output File", StartFocus::OutputFile, output);
  // Overwrite and Rename go on to the later checks. A Yes to the Ask verdict is answered by
  // running this again with Overwrite.
  if (FileExists(output)) {
    if (facts.existing == ExistingOutput::Ask)
      return {StartVerdict::Kind::Ask,
              "The output file is existent. Do you want to continue and overwrite it? \n\r"
              "Click \"No\" to specify another output filename.",
              "File Exists", StartFocus::OutputFile, output};
    if (facts.existing == ExistingOutput::Refuse)
      return Tell("The output file \"" + output + "\" exists and is kept.", "File Exists",
                  StartFocus::OutputFile, output);
  }
  // What the job needs from the output choices is checked now, not after a conversion
  // pass of many minutes.
  if (facts.selectionProblem)
    if (const std::string problem = facts.selectionProblem(); !problem.empty())
      return Tell(problem, "Output Settings", StartFocus::Profile, output);
  return {StartVerdict::Kind::Go, {}, {}, StartFocus::TaskList, output};
}

JobPlan MakeJobPlan(const std::vector<JobInput>& inputs, const OutputSelection& selection,
                    const std::string& profilePath, const std::string& output,
                    const std::string& outputExtension, const SettingsSnapshot& settings,
                    const PlanContext& context) {
  JobPlan plan;
  plan.encoderPath = context.encoderPath;
  plan.inputs = inputs;
  plan.copy = IsCopyProfile(profilePath);
  // At Start, a changed input's play time is read again from its probed length text.
  plan.probeLength = [](const std::string& path) {
    return ParseTimeText(ProbeMediaFile(path).LengthText);
  };
  // Sizes and rates that follow the footage are taken from the inputs as they are now.
  Footage footage;
  if (FollowsFootage(selection, profilePath)) {
    std::vector<std::string> paths;
    for (const JobInput& input : inputs) paths.push_back(input.path);
    footage = ProbeFootage(paths);
  }
  plan.frameSize = GetFrameSize(selection, profilePath, footage);
  plan.frameRate = GetFrameRate(selection, profilePath, footage);
  plan.conversionVideo = BuildConversionVideoOptions(selection, profilePath, footage);
  // The option tokens are read afresh when the join needs them.
  plan.joinOptions = [selection, profilePath, footage] {
    return BuildJoinOptions(selection, profilePath, footage);
  };
  plan.tempDir = settings.TempDir;
  plan.fallbackTempFolder = context.fallbackTempFolder;
  plan.output = output;
  plan.outputExtension = outputExtension;
  plan.renameExisting = settings.Rename;
  plan.turnOff = settings.TurnOff;
  plan.exitProgram = settings.Exit;
  plan.openFolder = settings.OpenDir;
  plan.logFolder = context.logFolder;
  plan.productName = context.productName;
  return plan;
}

}  // namespace vuvide
