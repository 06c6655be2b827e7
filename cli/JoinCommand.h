#pragma once
// vuvide --join: the window's job, run from the command line. The same checks, plan,
// job, log and clean-up; the answers to the window's questions come from the options.
#include <string>

#include "cli/CliOptions.h"

namespace vuvide {

// Runs the join of options for the program folder appDir; progress and every reason go
// to standard error. Returns the exit status; signal is set to the signal that stopped
// the job (0 when none did).
int RunJoin(const CliOptions& options, const std::string& appDir, int& signal);

}  // namespace vuvide
