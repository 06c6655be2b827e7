// The desktop entry: the MIME types it offers to open, and scripts/install-desktop
// putting it and the icon in and taking them away.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/Extensions.h"
#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// A file manager offers the program for a file only when the entry names the file's MIME
// type, so every type the program reads must be there. The types are shared-mime-info's
// own names for each extension (its globs2 file).
TEST(DesktopEntryTest, OffersToOpenEveryFileTypeTheProgramReads) {
  const std::map<std::string, std::string> mime_of = {
      {".avi", "video/x-msvideo"},  {".mpg", "video/mpeg"},
      {".mpeg", "video/mpeg"},      {".mp4", "video/mp4"},
      {".wmv", "video/x-ms-wmv"},   {".mov", "video/quicktime"},
      {".vob", "video/mpeg"},       {".asf", "application/vnd.ms-asf"},
      {".mkv", "video/x-matroska"}, {".webm", "video/webm"},
      {".ts", "video/mp2t"},        {".m2ts", "video/mp2t"},
      {".mts", "video/mp2t"},       {".m4v", "video/mp4"},
      {".3gp", "video/3gpp"},       {".ogv", "video/ogg"}};
  const std::string desktop =
      ReadFile(fs::path(SourceDir()) / "resources/desktop/example.vantorel.Vuvide.desktop.in");
  const std::size_t line = desktop.find("\nMimeType=");
  ASSERT_NE(line, std::string::npos) << desktop;
  const std::size_t start = line + std::string("\nMimeType=").size();
  std::istringstream types(desktop.substr(start, desktop.find('\n', start) - start));
  std::set<std::string> listed;
  for (std::string type; std::getline(types, type, ';');) listed.insert(type);

  for (const auto& extension : InputExtensions()) {
    const auto mime = mime_of.find(extension);
    ASSERT_NE(mime, mime_of.end()) << "no MIME type in the table for " << extension;
    EXPECT_TRUE(listed.count(mime->second)) << mime->second << " (" << extension << ")";
  }
}

TEST(DesktopEntryTest, InstallsAnEntryThatStartsTheBuiltProgramAndUninstalls) {
  TempAppDir home;
  TempAppDir builds;
  // A build folder whose path needs quoting in the entry's Exec line.
  const std::string build = builds.path() + "my build $1";
  const std::string program = builds.write("my build $1/app/vuvide", "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  // The icons as the build lays them out.
  builds.write("my build $1/icons/hicolor/scalable/apps/example.vantorel.Vuvide.svg", "<svg/>");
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
  EXPECT_EQ(ReadFile(svg), "<svg/>");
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
