#pragma once
// The program run from the command line as a script runs it: copied into a throw-away
// program folder (it finds its profiles and encoder beside itself), started by the shell
// with no display variable at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {

struct Ran {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    std::filesystem::copy_file(VUVIDE_PROGRAM, app.path() + "vuvide");
    app.copyShippedProfiles();
    app.write("Preferences.ini", "[Main]\nProfile=1\nVersion=1.5\n");
    std::filesystem::create_directories(app.path() + "out");
  }

  // Runs the program in its folder with these parameters (as the shell reads them),
  // without any display, its user folders inside the program folder; after follows the
  // program's command in the same shell.
  Ran Run(const std::string& parameters, const std::string& after = "") const {
    const std::string err = app.path() + "stderr.txt";
    std::string out;
    const int status = RunCommandStatus(
        "cd " + ShellQuote(app.path()) +
            " || exit 99; env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_STATE_HOME=" +
            ShellQuote(app.path() + "state") + " ./vuvide " + parameters + " 2>" + ShellQuote(err) +
            after,
        &out);
    return {status, out, ReadFile(err)};
  }

  TempAppDir app;
};

}  // namespace vuvide::test
