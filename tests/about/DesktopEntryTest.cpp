// scripts/install-desktop: the desktop entry and the icon, put in and taken away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

TEST(DesktopEntryTest, InstallsAnEntryThatStartsTheBuiltProgramAndUninstalls) {
  TempAppDir home;
  TempAppDir builds;
  // A build folder whose path needs quoting in the entry's Exec line.
  const std::string build = builds.path() + "my build $1";
  const std::string program = builds.write("my build $1/app/vuvide", "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  builds.write("my build $1/icons/hicolor/48x48/apps/example.vantorel.Vuvide.png", "48 px");
  // What an earlier version of the script installed.
  const fs::path data = fs::path(home.path()) / ".local/share";
  home.write(".local/share/applications/vuvide.desktop", "[Desktop Entry]\n");
  home.write(".local/share/icons/hicolor/scalable/apps/vuvide.svg", "<svg/>");
  const std::string script = SourceDir() + "/scripts/install-desktop";
  const std::string environment = "env -u XDG_DATA_HOME HOME=" + ShellQuote(home.path()) +
                                  " VUVIDE_BUILD_DIR=" + ShellQuote(build) + " ";

  RunCommand(environment + ShellQuote(script) + " > /dev/null");
  const fs::path entry = data / "applications/example.vantorel.Vuvide.desktop";
  const fs::path svg = data / "icons/hicolor/scalable/apps/example.vantorel.Vuvide.svg";
  const fs::path png = data / "icons/hicolor/48x48/apps/example.vantorel.Vuvide.png";
  const std::string desktop = ReadFile(entry);
  EXPECT_NE(desktop.find("\nName=Kestova VID Uzaru Vuvide\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=example.vantorel.Vuvide\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nExec=\"" + builds.path() + "my build \\\\$1/app/vuvide\" %F\n"),
            std::string::npos)
      << desktop;
  EXPECT_EQ(ReadFile(svg), ReadFile(fs::path(SourceDir()) / "resources/artwork/vuvide.svg"));
  EXPECT_EQ(ReadFile(png), "48 px");
  EXPECT_FALSE(fs::exists(data / "applications/vuvide.desktop"));
  EXPECT_FALSE(fs::exists(data / "icons/hicolor/scalable/apps/vuvide.svg"));

  RunCommand(environment + ShellQuote(script) + " --uninstall > /dev/null");
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(svg));
  EXPECT_FALSE(fs::exists(png));
}

TEST(DesktopEntryTest, RefusesAProgramThatIsNotBuilt) {
  TempAppDir home;
  TempAppDir empty;
  const std::string command = "env -u XDG_DATA_HOME HOME=" + ShellQuote(home.path()) +
                              " VUVIDE_BUILD_DIR=" + ShellQuote(empty.path()) + " " +
                              ShellQuote(SourceDir() + "/scripts/install-desktop") +
                              " 2> /dev/null";
  EXPECT_THROW(RunCommand(command), std::runtime_error);
  EXPECT_FALSE(fs::exists(fs::path(home.path()) /
                          ".local/share/applications/example.vantorel.Vuvide.desktop"));
}

}  // namespace
}  // namespace vuvide::test
