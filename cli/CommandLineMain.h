#pragma once
// The command line's front end: help, version, the profile list and the join, with Qt
// Core only. No window, no display connection: it runs where there is none.
#include "cli/CliOptions.h"

namespace vuvide {

// Exit statuses; a signal ends the program as the signal would (128 + its number).
enum CliExit : int {
  kExitDone = 0,
  kExitWrongCommandLine = 2,
  kExitUnusableInput = 3,
  kExitUnwritableOutput = 4,
  kExitEncoderFailed = 5,
};

// Runs what options ask for and returns the exit status. argc and argv are the
// program's, for the core application.
int RunCommandLine(int argc, char** argv, const CliOptions& options);

}  // namespace vuvide
