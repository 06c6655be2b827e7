#include <algorithm>
#include <string>
#include <vector>

#include "app/Program.h"
#include "cli/CommandLineMain.h"

int main(int argc, char** argv) {
  // The command line's own options run without a window (and without a display); any
  // other parameters are files for the window, as they always were.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const vuvide::CliOptions options = vuvide::ParseCliOptions(arguments);
  if (options.action != vuvide::CliOptions::Action::Window)
    return vuvide::RunCommandLine(argc, argv, options);
  return vuvide::RunProgram(argc, argv);
}
