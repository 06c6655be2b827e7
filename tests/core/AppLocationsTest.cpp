// Where a portable and an installed program keep the user's files: the preferences file
// and its first copy, the default temp folder, the user's own profiles beside the
// installed ones, and what Help opens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/AppLocations.h"
#include "core/Failure.h"
#include "core/IniFile.h"
#include "core/Preferences.h"
#include "core/SettingsFile.h"
#include "engine/JobCommands.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempAppDir.h"

namespace vuvide {
namespace {
namespace fs = std::filesystem;
using test::ReadFile;

constexpr const char* kFactory =
    "[Main]\nVersion=1.5\n\n[Default]\nOutput File=\nAuto Open Dir=1\nAsk=1\n";

// A program folder, installed or portable, and a home folder with the XDG variables
// unset (so the defaults under $HOME apply); the environment is put back afterwards.
class AppLocationsTest : public ::testing::Test {
 protected:
  AppLocationsTest() {
    environment.set("HOME", home.path());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_STATE_HOME"})
      environment.unset(name);
    app.write("Preferences.ini", kFactory);
  }
  ~AppLocationsTest() override { MakeWritable(); }

  void MakeReadOnly() const { ::chmod(app.path().c_str(), 0555); }
  void MakeWritable() const { ::chmod(app.path().c_str(), 0755); }
  void MarkInstalled() const { app.write(kInstalledMarker, "installed\n"); }

  std::string Config() const { return home.path() + ".config/vuvide/"; }
  std::string Cache() const { return home.path() + ".cache/vuvide/"; }
  std::string UserProfiles() const { return home.path() + ".local/share/vuvide/Profiles/"; }

  test::TempAppDir app;
  test::TempAppDir home;
  test::ScopedEnvironment environment;
};

TEST_F(AppLocationsTest, AWritableFolderIsPortableUnlessReadOnlyOrMarkedInstalled) {
  EXPECT_TRUE(IsPortableFolder(app.path()));
  MakeReadOnly();
  // Root may write anywhere; a folder without write permission still counts as read-only.
  EXPECT_FALSE(IsPortableFolder(app.path()));
  MakeWritable();
  MarkInstalled();
  EXPECT_FALSE(IsPortableFolder(app.path()));
}

TEST_F(AppLocationsTest, PortableKeepsEverythingBesideTheProgram) {
  EXPECT_EQ(PreparePreferencesFile(app.path()), app.path() + "Preferences.ini");
  EXPECT_EQ(DefaultTempFolder(app.path()), app.path() + "temp/");
  EXPECT_EQ(ReadMainSettings(PreparePreferencesFile(app.path()), app.path()).TempDir,
            app.path() + "temp/");
  EXPECT_FALSE(fs::exists(home.path() + ".config"));
}

TEST_F(AppLocationsTest, InstalledPreferencesAreTheUsersCopyOfTheFactoryFile) {
  MakeReadOnly();
  const std::string file = PreparePreferencesFile(app.path());
  EXPECT_EQ(file, Config() + "Preferences.ini");
  EXPECT_EQ(ReadFile(file), kFactory);
  // The user's choices go to the copy and stay there from one start to the next.
  WriteIniString(file, "Main", "Output File", "/videos/joined.avi");
  WriteIniInteger(file, "Main", "Profile", 3);
  EXPECT_EQ(PreparePreferencesFile(app.path()), file);
  EXPECT_EQ(ReadIniString(file, "Main", "Output File", ""), "/videos/joined.avi");
  EXPECT_EQ(ReadIniInteger(file, "Main", "Profile", 0), 3);
  EXPECT_EQ(ReadFile(app.preferences()), kFactory);
  // XDG_CONFIG_HOME, when set, is where the copy goes.
  test::TempAppDir config;
  environment.set("XDG_CONFIG_HOME", config.path());
  EXPECT_EQ(PreparePreferencesFile(app.path()), config.path() + "vuvide/Preferences.ini");
  EXPECT_TRUE(fs::exists(config.path() + "vuvide/Preferences.ini"));
}

TEST_F(AppLocationsTest, AnUpgradedFactoryFileBringsItsVersionAndDefaultsButKeepsTheUsersValues) {
  MarkInstalled();
  const std::string file = PreparePreferencesFile(app.path());
  WriteIniString(file, "Main", "Output File", "/videos/mine.avi");
  WriteIniBool(file, "Main", "Auto Open Dir", false);
  app.write("Preferences.ini",
            "[Main]\nVersion=1.6\n[Default]\nOutput File=/factory.avi\nAuto Open Dir=0\n");
  ASSERT_EQ(PreparePreferencesFile(app.path()), file);
  EXPECT_EQ(ReadIniString(file, "Main", "Version", ""), "1.6");
  EXPECT_EQ(ReadIniString(file, "Default", "Output File", ""), "/factory.avi");
  EXPECT_FALSE(ReadIniBool(file, "Default", "Auto Open Dir", true));
  // Keys the new factory file no longer has stay as they were.
  EXPECT_TRUE(ReadIniBool(file, "Default", "Ask", false));
  EXPECT_EQ(ReadIniString(file, "Main", "Output File", ""), "/videos/mine.avi");
  EXPECT_FALSE(ReadIniBool(file, "Main", "Auto Open Dir", true));
}

TEST_F(AppLocationsTest, AnInstalledProgramWithoutAUsableConfigFolderReadsDefaultsAndFailsToSave) {
  MarkInstalled();
  // The config folder's place is taken by a file.
  const std::string blocker = home.write("not-a-folder", "");
  environment.set("XDG_CONFIG_HOME", blocker);
  const std::string file = PreparePreferencesFile(app.path());
  EXPECT_EQ(file, blocker + "/vuvide/Preferences.ini");
  EXPECT_EQ(ReadIniString(file, "Main", "Version", "1.5"), "1.5");
  EXPECT_THROW(WriteIniString(file, "Main", "Output File", "x"), Failure);
  EXPECT_EQ(ReadFile(app.preferences()), kFactory);
}

TEST_F(AppLocationsTest, InstalledTempFolderAndItsFallbackAreInTheUsersCache) {
  MakeReadOnly();
  EXPECT_EQ(DefaultTempFolder(app.path()), Cache() + "temp/");
  EXPECT_EQ(ReadMainSettings(PreparePreferencesFile(app.path()), app.path()).TempDir,
            Cache() + "temp/");
  // The default folder two levels down is made, although the chosen folder is made only
  // one level deep: a temp folder that cannot be made falls back to the cache.
  std::string problem;
  EXPECT_EQ(PrepareTempFolder(home.path() + "missing/parent/temp/", DefaultTempFolder(app.path()),
                              problem),
            Cache() + "temp/");
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(fs::is_directory(Cache() + "temp/"));
  EXPECT_FALSE(fs::exists(app.path() + "temp"));
}

TEST_F(AppLocationsTest, UserProfilesJoinTheInstalledOnesAndWinBySameName) {
  for (const char* name : {"AVI.bpf", "b.bpf", "Shared.bpf", "A.BPF"})
    app.write(std::string("Profiles/") + name, "[Main]\nType=avi\n");
  for (const char* name : {"Shared.bpf", "a.BPF", "c.bpf", "notes.txt"})
    home.write(std::string(".local/share/vuvide/Profiles/") + name, "[Main]\nType=mp4\n");

  // Portable: the user's folder is not looked at.
  EXPECT_EQ(ListProfileNames(app.path()), (std::vector<std::string>{"A", "AVI", "b", "Shared"}));
  EXPECT_EQ(ProfileFile(app.path(), "Shared"), app.profiles() + "Shared.bpf");

  MakeReadOnly();
  EXPECT_EQ(ProfileFolders(app.path()), (std::vector<std::string>{UserProfiles(), app.profiles()}));
  EXPECT_EQ(ListProfileNames(app.path()),
            (std::vector<std::string>{"A", "a", "AVI", "b", "c", "Shared"}));
  const std::pair<const char*, std::string> cases[] = {
      {"Shared", UserProfiles() + "Shared.bpf"},
      {"a", UserProfiles() + "a.BPF"},
      {"c", UserProfiles() + "c.bpf"},
      {"A", app.profiles() + "A.BPF"},
      {"b", app.profiles() + "b.bpf"},
      {"gone", app.profiles() + "gone.bpf"},
      {"", app.profiles() + ".bpf"},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(ProfileFile(app.path(), name), path) << name;
}

TEST_F(AppLocationsTest, HelpOpensTheHtmlPagesOnlyWhereNoChmViewerIsRegistered) {
  const std::string chm = app.path() + "Vantorel.chm";
  const std::string pages = app.path() + "help/index.html";
  EXPECT_EQ(HelpPagesIndex(chm), pages);
  int asked = 0;
  const auto viewer = [&](bool registered) {
    return [&asked, registered] {
      ++asked;
      return registered;
    };
  };
  // Without HTML pages the help file is the only thing to open.
  EXPECT_EQ(ChooseHelpTarget(chm, viewer(false)), chm);
  EXPECT_EQ(asked, 0);
  app.write("help/index.html", "<html></html>");
  // A viewer cannot open a help file that is not there: the pages are shown.
  EXPECT_EQ(ChooseHelpTarget(chm, viewer(true)), pages);
  EXPECT_EQ(asked, 0);
  app.write("Vantorel.chm", "ITSF");
  EXPECT_EQ(ChooseHelpTarget(chm, viewer(true)), chm);
  EXPECT_EQ(ChooseHelpTarget(chm, viewer(false)), pages);
  EXPECT_EQ(asked, 2);
}

TEST_F(AppLocationsTest, HelpWithNoProgramToShowItSaysWhereThePagesAre) {
  const std::string chm = app.path() + "Vantorel.chm";
  EXPECT_NE(HelpUnavailableText(chm).find("\"" + chm + "\""), std::string::npos);
  app.write("help/index.html", "<html></html>");
  const std::string text = HelpUnavailableText(chm);
  EXPECT_NE(text.find("\"" + app.path() + "help/index.html\""), std::string::npos) << text;
}

TEST_F(AppLocationsTest, DesktopEntriesAreFoundInTheUserAndSystemDataFolders) {
  test::TempAppDir system;
  system.write("applications/viewer.desktop", "[Desktop Entry]\n");
  home.write(".local/share/applications/mine.desktop", "[Desktop Entry]\n");
  environment.set("XDG_DATA_DIRS", "relative:" + system.path() + ":/nonexistent");
  EXPECT_TRUE(DesktopEntryInstalled("viewer.desktop"));
  EXPECT_TRUE(DesktopEntryInstalled("mine.desktop"));
  EXPECT_FALSE(DesktopEntryInstalled("other.desktop"));
  EXPECT_FALSE(DesktopEntryInstalled("../applications/viewer.desktop"));
  EXPECT_FALSE(DesktopEntryInstalled(""));
}

}  // namespace
}  // namespace vuvide
