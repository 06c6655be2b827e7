#pragma once
// The command line of the program: which front end it asks for, and the join's options.
#include <string>
#include <vector>

#include "engine/JobStart.h"

namespace vuvide {

struct CliOptions {
  enum class Action { Window, Help, Version, ListProfiles, Join, Wrong };
  Action action = Action::Window;
  std::string wrong;  // Wrong: what is wrong with the command line
  // --join: the inputs in order, and the options.
  std::vector<std::string> files;
  std::string output;
  std::string profile;  // empty: the one the window last used
  ExistingOutput existing = ExistingOutput::Refuse;
  std::string tempDir;  // empty: the Settings' temp folder
  std::string size;
  std::string quality;
  std::string bitrate;
};

// Reads the parameters (without the program's name). Parameters that ask for nothing
// of the command line's (no option of its own first) are files for the window, as they
// always were.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string CliUsage();

}  // namespace vuvide
