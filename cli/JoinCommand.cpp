/*
 * Carries out --join without a window. It picks the profile, lays the command line's size, bitrate
 * and quality over the profile's choices, and probes each input. CheckJobStart then decides
 * whether the job may start, after which a JobPlan is built and run by a Job while ProgressLine
 * reports on stderr. Helpers that refuse fill a Refusal, which holds the exit status and the
 * user's text, and return an empty or false value; Tell prints the text and returns the status. A
 * caught signal stops the job and is handed back through signal, and a completed join prints the
 * output path on stdout.
 */
#include "cli/JoinCommand.h"

#include <unistd.h>

#include <QObject>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "cli/CommandLineMain.h"
#include "cli/ProgressLine.h"
#include "core/AppLocations.h"
#include "core/Failure.h"
#include "core/IniFile.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"
#include "core/ProgramInfo.h"
#include "core/SettingsFile.h"
#include "core/UserFolders.h"
#include "engine/CopyJob.h"
#include "engine/Job.h"
#include "engine/JobStart.h"
#include "engine/ProcessRunner.h"
#include "platform/QuitSignals.h"
#include "profiles/OptionBuilder.h"
#include "tasks/MediaProbe.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace {

// A reason for the user, and the status the program ends with.
struct Refusal {
  int status;
  std::string reason;
};

// Goes through unsigned char because tolower must not be given negative values for bytes above
// 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A caption compared without letter case and blanks: "640x480" names "640 x 480".
std::string Loose(const std::string& text) {
  std::string loose;
  for (const char c : Lower(text))
    if (c != ' ') loose += c;
  return loose;
}

// Puts each choice on its own indented line, for appending to a refusal text.
std::string Choices(const ChooserState& chooser) {
  std::string list;
  for (const std::string& choice : chooser.choices) list += "\n  " + choice;
  return list;
}

// The profile: the one named, or the one the window last used.
std::string ChooseProfile(const CliOptions& options, const std::string& appDir,
                          const std::string& preferences, Refusal& refusal) {
  const std::vector<std::string> names = ListProfileNames(appDir);
  // A named profile is matched without letter case, and the installed spelling is returned.
  if (!options.profile.empty()) {
    for (const std::string& name : names)
      if (Lower(name) == Lower(options.profile)) return name;
    refusal = {kExitWrongCommandLine, "there is no profile \"" + options.profile +
                                          "\"; \"vuvide --list-profiles\" names them"};
    return {};
  }
  // The stored value is an index into the listed names. An index out of range, for example 7 with
  // three profiles or a negative one, falls back to the first name.
  const int position = ReadIniInteger(preferences, prefs::kMain, prefs::kProfile, 0);
  if (position >= 0 && position < static_cast<int>(names.size()))
    return names[static_cast<std::size_t>(position)];
  if (!names.empty()) return names.front();
  refusal = {kExitWrongCommandLine, "no profile is installed"};
  return {};
}

// The profile's own choices, changed where the options say.
bool ApplyChoices(const CliOptions& options, const std::string& profileName,
                  OutputSelection& selection, Refusal& refusal) {
  const auto refuse = [&](const std::string& why) {
    refusal = {kExitWrongCommandLine, why};
    return false;
  };
  // Sets both the chooser's index and its text from the listed choice, so the profile's own
  // spelling is used rather than the user's.
  const auto pick = [&](Setting setting, const std::string& wanted) {
    ChooserState& chooser = selection[setting];
    for (std::size_t i = 0; i < chooser.choices.size(); ++i)
      if (Loose(chooser.choices[i]) == Loose(wanted)) {
        chooser.selected = static_cast<int>(i);
        chooser.text = chooser.choices[i];
        return true;
      }
    return false;
  };
  // Listed sizes are tried first, so "640X480" picks "640 x 480" before any free size is
  // considered.
  if (!options.size.empty() && !pick(Setting::VideoSize, options.size)) {
    // Not a listed size: a width and a height of the user's own.
    std::string size = Lower(options.size);
    // ':' counts as 'x', so "640:360" and "640 x 360" both split into 640 and 360. Without any
    // separator the height is empty and the size is refused.
    std::replace(size.begin(), size.end(), ':', 'x');
    const auto cross = size.find('x');
    const std::string width = Loose(size.substr(0, cross));
    const std::string height = cross == std::string::npos ? "" : Loose(size.substr(cross + 1));
    const auto w = ParseWholeNumberText(width);
    const auto h = ParseWholeNumberText(height);
    if (!w || !h || *w <= 0 || *h <= 0)
      return refuse("--size \"" + options.size + "\" is neither WIDTHxHEIGHT nor a size of \"" +
                    profileName + "\":" + Choices(selection[Setting::VideoSize]));
    selection.manualSize = true;
    selection.widthText = width;
    selection.heightText = height;
  }
  if (!options.bitrate.empty()) {
    const auto bitrate = ParseWholeNumberText(options.bitrate);
    if (!bitrate || *bitrate <= 0)
      return refuse("--bitrate \"" + options.bitrate + "\" is no whole number of kbit/s");
    if (selection[Setting::VideoBitrate].choices.empty())
      return refuse("the profile \"" + profileName + "\" offers no video bitrate");
    // The bitrate is stored as the user wrote it, not matched against the list; the list only has
    // to be non-empty.
    selection[Setting::VideoBitrate].text = options.bitrate;
  }
  if (!options.quality.empty()) {
    // The profiles that offer a video quality have a setting of that name.
    const SettingInfo* quality = nullptr;
    // If more than one setting matches, the last one is used.
    for (const SettingInfo& info : Settings())
      if (Lower(info.section) == "video quality") quality = &info;
    if (!quality || selection[quality->setting].choices.empty())
      return refuse("the profile \"" + profileName + "\" offers no video quality");
    if (!pick(quality->setting, options.quality))
      return refuse("--quality \"" + options.quality + "\" is none of \"" + profileName +
                    "\":" + Choices(selection[quality->setting]));
  }
  return true;
}

// The inputs with their play times, probed as the window probes the files it adds.
std::vector<JobInput> ProbeInputs(const std::vector<std::string>& files, Refusal& refusal) {
  std::vector<JobInput> inputs;
  for (const std::string& file : files) {
    // The probe runs only when CannotAddReason finds nothing, and a probe Failure becomes the
    // refusal's reason.
    std::string reason = CannotAddReason(file);
    MediaProbeResult probe;
    if (reason.empty()) try {
        probe = ProbeMediaFile(file);
      } catch (const Failure& failure) {
        reason = NotAVideoReason(failure.what());
      }
    if (!reason.empty()) {
      refusal = {kExitUnusableInput, "\"" + file + "\" cannot be joined: " + reason};
      return {};
    }
    inputs.push_back({file, ParseTimeText(probe.LengthText)});
  }
  return inputs;
}

// Maps where a verdict points to an exit status: task list or none gives 3, output file gives 4,
// profile gives 2.
int StatusOfVerdict(const StartVerdict& verdict) {
  switch (verdict.focus) {
    case StartFocus::None:
    case StartFocus::TaskList:
      return kExitUnusableInput;
    case StartFocus::OutputFile:
      return kExitUnwritableOutput;
    case StartFocus::Profile:
      break;
  }
  return kExitWrongCommandLine;
}

int Tell(const Refusal& refusal) {
  std::fprintf(stderr, "vuvide: %s\n", refusal.reason.c_str());
  return refusal.status;
}

}  // namespace

int RunJoin(const CliOptions& options, const std::string& appDir, int& signal) {
  signal = 0;
  const std::string preferences = PreparePreferencesFile(appDir);
  // Starts as kExitDone so that ProbeInputs' result can be tested by status. An empty input list
  // alone is not a refusal.
  Refusal refusal{kExitDone, {}};
  const std::string profileName = ChooseProfile(options, appDir, preferences, refusal);
  // An empty profile name is taken to mean ChooseProfile has filled refusal.
  if (profileName.empty()) return Tell(refusal);
  const std::string profilePath = ProfileFile(appDir, profileName);
  OutputSelection selection;
  std::string extension;
  try {
    const ProfileContents contents = ReadProfile(profilePath);
    selection.choosers = contents.settings;
    extension = contents.extension;
  } catch (const Failure& failure) {
    // A profile that cannot be read ends with exit status 2 and the failure's own text.
    return Tell({kExitWrongCommandLine, failure.what()});
  }
  if (!ApplyChoices(options, profileName, selection, refusal)) return Tell(refusal);

  // Inputs first: the window has probed its rows before Start can be clicked.
  // Names as the shell user gave them, relative to the current folder, made whole: the
  // output is compared with them.
  std::vector<std::string> files;
  for (const std::string& file : options.files)
    files.push_back(std::filesystem::absolute(file).string());
  std::vector<JobInput> inputs = ProbeInputs(files, refusal);
  if (refusal.status != kExitDone) return Tell(refusal);
  // A join without re-encoding writes the inputs' own type.
  if (IsCopyProfile(profilePath) && !files.empty()) extension = CopyOutputExtension(files.front());

  SettingsSnapshot settings = ReadMainSettings(preferences, appDir);
  if (!options.tempDir.empty())
    settings.TempDir = std::filesystem::absolute(options.tempDir).string();
  // Only --rename goes into the settings; overwrite and keep reach the check through
  // facts.existing.
  settings.Rename = options.existing == ExistingOutput::Rename;
  // A script's join neither opens a folder, nor ends a program, nor powers anything off.
  settings.OpenDir = settings.Exit = settings.TurnOff = false;

  StartFacts facts;
  for (const JobInput& input : inputs) facts.inputs.push_back(input.path);
  // A name without a folder is in the current folder, as a shell user means it.
  facts.output = std::filesystem::absolute(options.output).string();
  facts.outputExtension = extension;
  facts.tempDir = settings.TempDir;
  facts.existing = options.existing;
  // The lambda captures selection by reference, so it is evaluated only when CheckJobStart calls
  // it, and it sees the choices already applied.
  facts.selectionProblem = [&] { return JobSelectionProblem(selection, profilePath, true); };
  const StartVerdict verdict = CheckJobStart(facts);
  if (verdict.kind != StartVerdict::Kind::Go) {
    std::string reason = verdict.text;
    // The hint is added only when the caption text matches exactly.
    if (verdict.caption == "File Exists")
      reason += " Give --overwrite to replace it, or --rename to write beside it.";
    return Tell({StatusOfVerdict(verdict), reason});
  }

  const ProgramInfo info = MakeProgramInfo(appDir);
  // The encoder comes from the application folder, and logs go to a "logs" folder under the user's
  // state folder.
  const PlanContext context{appDir + "asapi.dll", DefaultTempFolder(appDir),
                            UserProgramFolder(UserFolder::State) + "logs" + kPathSeparator,
                            info.productName};
  const JobPlan plan =
      MakeJobPlan(inputs, selection, profilePath, verdict.output, extension, settings, context);

  ProcessRunner runner;
  Job job(runner);
  // The last argument tells ProgressLine whether stderr is a terminal.
  ProgressLine progress(job, stderr, ::isatty(STDERR_FILENO) == 1);
  // The progress line is closed before each job message is written.
  QObject::connect(&job, &Job::told, &job, [&progress](const JobMessage& message) {
    progress.Close();
    std::fprintf(stderr, "%s\n", message.text.toStdString().c_str());
  });
  QuitSignals quitSignals;
  // A signal stops the job with a message, so Run returns and the outcome is Cancelled.
  QObject::connect(&quitSignals, &QuitSignals::received, &job,
                   [&job] { job.Stop("Stopped: the program was asked to end by a signal."); });
  job.Run(plan);
  progress.Close();
  // Read after Run returns, so it holds the signal that stopped the job, or 0.
  signal = quitSignals.Received();

  switch (job.LastOutcome().result) {
    case JobOutcome::Result::Completed:
    case JobOutcome::Result::CompletedWithWarnings:
      std::printf("%s\n", job.LastOutcome().output.toStdString().c_str());
      return kExitDone;
    case JobOutcome::Result::Cancelled:
      // A signal gives 128 plus its number, for example 130 for signal 2; a cancel without a
      // signal gives 5.
      return signal ? 128 + signal : kExitEncoderFailed;
    case JobOutcome::Result::Failed:
      break;
  }
  return kExitEncoderFailed;
}

}  // namespace vuvide
