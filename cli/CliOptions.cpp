/*
 * Turns the parameter list, without the program's name, into a CliOptions. A first parameter that
 * is not an option, or that names an existing file, leaves Action::Window. A lone --help or -h,
 * --version or --list-profiles picks that action. --join then reads the valued options, one
 * existing-output choice and the file names. Any problem returns Action::Wrong with a text for the
 * user, and CliUsage returns the help text.
 */
#include "cli/CliOptions.h"

#include <map>

#include "core/PathRoutines.h"

namespace vuvide {
namespace {

// A lone "-" is one character long, so it counts as a file and not as an option.
bool IsOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// Starts from fresh options, so nothing parsed before the problem reaches the caller.
CliOptions Wrong(const std::string& why) {
  CliOptions options;
  options.action = CliOptions::Action::Wrong;
  options.wrong = why;
  return options;
}

}  // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
  CliOptions options;
  // A first parameter that is a file (even one named like an option) opens the window.
  if (arguments.empty() || !IsOption(arguments[0]) || FileExists(arguments[0])) return options;
  const std::string& first = arguments[0];
  if (first == "--help" || first == "-h") options.action = CliOptions::Action::Help;
  if (first == "--version") options.action = CliOptions::Action::Version;
  if (first == "--list-profiles") options.action = CliOptions::Action::ListProfiles;
  // Only the three lone options change the action here, so "--help extra" is refused rather than
  // ignored.
  if (options.action != CliOptions::Action::Window) {
    if (arguments.size() > 1) return Wrong("\"" + first + "\" takes nothing after it");
    return options;
  }
  if (first != "--join") return Wrong("unknown option \"" + first + "\"");

  options.action = CliOptions::Action::Join;
  // Maps each name to a member pointer, so that -o and --output fill the same field; a repeated
  // option keeps its last value.
  const std::map<std::string, std::string CliOptions::*> valued{
      {"-o", &CliOptions::output},         {"--output", &CliOptions::output},
      {"--profile", &CliOptions::profile}, {"--temp", &CliOptions::tempDir},
      {"--size", &CliOptions::size},       {"--quality", &CliOptions::quality},
      {"--bitrate", &CliOptions::bitrate}};
  // --keep maps to Refuse, which is also the default when no choice is given.
  const std::map<std::string, ExistingOutput> choices{{"--overwrite", ExistingOutput::Overwrite},
                                                      {"--rename", ExistingOutput::Rename},
                                                      {"--keep", ExistingOutput::Refuse}};
  std::string choice;
  bool filesOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (filesOnly || !IsOption(argument)) {
      options.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      filesOnly = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    // Only long options are split at '=': "--size=640x360" gives the name --size and the value
    // 640x360, while "-o=x" stays whole and ends as an unknown option.
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      hasValue = true;
    }
    if (const auto field = valued.find(argument); field != valued.end()) {
      if (!hasValue) {
        // In the spaced form the next parameter is taken as the value even if it starts with '-':
        // "-o -x" sets the output to "-x".
        if (i + 1 >= arguments.size()) return Wrong("\"" + argument + "\" needs a value");
        value = arguments[++i];
      }
      // Refuses an empty value, whether it came from "--output=" or from an empty next parameter.
      if (value.empty()) return Wrong("\"" + argument + "\" needs a value");
      options.*(field->second) = value;
      continue;
    }
    // A choice written with "=value" does not match here and falls through to "unknown option".
    // The same choice given twice passes, but two different choices are refused.
    if (const auto existing = choices.find(argument); existing != choices.end() && !hasValue) {
      if (!choice.empty() && choice != argument)
        return Wrong("\"" + choice + "\" and \"" + argument + "\" exclude each other");
      choice = argument;
      options.existing = existing->second;
      continue;
    }
    return Wrong("unknown option \"" + argument + "\"");
  }
  // Checked after the loop, so the order of the options does not matter; the file list may still
  // be empty at this point.
  if (options.output.empty()) return Wrong("--join needs the output file: -o OUTPUT");
  if (!options.quality.empty() && !options.bitrate.empty())
    return Wrong("\"--quality\" and \"--bitrate\" exclude each other");
  return options;
}

std::string CliUsage() {
  return R"(Usage:
  vuvide [FILE...]
      Opens the window with the files in the task list.
  vuvide --join -o OUTPUT [OPTION...] FILE...
      Joins the files, in order, into OUTPUT without a window or a display.
  vuvide --list-profiles
      Prints the names of the profiles, one a line.
  vuvide --help | --version

Options of --join:
  -o, --output OUTPUT  the joined file; the profile's extension is added unless it ends in it
  --profile NAME       the profile (default: the one the window last used)
  --overwrite          replace an existing OUTPUT, once the joined file is whole
  --rename             keep an existing OUTPUT and write OUTPUT_N beside it
  --keep               keep an existing OUTPUT and join nothing (the default)
  --temp DIR           the folder for the intermediate files (default: the Settings')
  --size SIZE          a frame size the profile lists ("640 x 480") or WIDTHxHEIGHT
  --quality QUALITY    a video quality the profile lists
  --bitrate KBITS      the video bitrate in kbit per second
  --                   every parameter after it is a file

Exit status: 0 done; 2 wrong command line; 3 an input cannot be used; 4 the output
cannot be written; 5 the encoder failed; 128 + N when ended by signal N.
)";
}

}  // namespace vuvide
