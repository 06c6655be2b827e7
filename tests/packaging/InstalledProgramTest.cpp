// The program as the install rules lay it out: installed into a throw-away root
// (DESTDIR), its program folder made read-only, and started with a throw-away home
// folder. It keeps the user's files under that home: preferences in the config folder,
// own profiles beside the installed ones, intermediates in the cache folder.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <set>

#include "app/Application.h"
#include "core/IniFile.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tests/support/Clips.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// Every path below a folder with its size, to see that nothing in it changed.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto size = entry.is_regular_file() ? entry.file_size() : 0;
    entries.insert(entry.path().string() + " " + std::to_string(size));
  }
  return entries;
}

// The program's windows on the installed program folder (GuiTest's own throw-away
// folder stays unused).
class InstalledProgramTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempAppDir;
    RunCommand("DESTDIR=" + ShellQuote(root_->path()) + " cmake --install " +
               ShellQuote(VUVIDE_BINARY_DIR) + " --prefix /usr > /dev/null");
    RunCommand("chmod -R a-w " + ShellQuote(AppDir()));
  }
  static void TearDownTestSuite() {
    RunCommand("chmod -R u+w " + ShellQuote(root_->path()));
    delete root_;
    root_ = nullptr;
  }
  static std::string Root() { return root_->path(); }
  static std::string AppDir() { return Root() + "usr/lib/vuvide/"; }

  InstalledProgramTest() {
    environment.set("HOME", home.path());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
          "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      environment.unset(name);
    // System data folders without any program registered for CHM files.
    environment.set("XDG_DATA_DIRS", home.path() + "system-data");
  }

  void StartInstalled(const QStringList& arguments = {}) {
    if (auto* application = qobject_cast<Application*>(QCoreApplication::instance()))
      application->setShell(&shell);
    program = std::make_unique<Program>(shell, AppDir(), ArgumentBytes(arguments));
    main().show();
    ProcessEvents();
  }
  void Choose(const QString& profile) {
    ui().cmbProfile->setCurrentIndex(ui().cmbProfile->findText(profile));
    ASSERT_GE(ui().cmbProfile->currentIndex(), 0) << profile.toStdString();
    main().cmbProfileChange();
  }

  std::string Preferences() const { return home.path() + ".config/vuvide/Preferences.ini"; }
  std::string UserProfiles() const { return home.path() + ".local/share/vuvide/Profiles/"; }
  std::string Temp() const { return home.path() + ".cache/vuvide/temp/"; }

  TempAppDir home;
  ScopedEnvironment environment;

 private:
  static TempAppDir* root_;
};

TempAppDir* InstalledProgramTest::root_ = nullptr;

TEST_F(InstalledProgramTest, KeepsTheUsersFilesUnderHomeAndJoinsTwoClips) {
  const auto installed = Listing(AppDir());
  const std::string avi = ReadFile(AppDir() + "Profiles/AVI - MPEG-4 + MP3.bpf");
  ASSERT_FALSE(avi.empty());
  // A profile of the user's own, and one that takes the place of an installed profile.
  home.write(".local/share/vuvide/Profiles/My Small AVI.bpf", avi);
  home.write(".local/share/vuvide/Profiles/VOB - DVD.bpf", avi);
  const std::string clips = home.path() + "clips/";
  fs::create_directories(clips);
  const QStringList inputs = {QString::fromStdString(MakeClip(
                                  clips + "first.mp4", {1.0, 160, 120, 25, true, 44100, 2, ""})),
                              QString::fromStdString(MakeClip(
                                  clips + "second.avi", {1.0, 176, 144, 30, true, 48000, 1, ""}))};

  StartInstalled(inputs);
  EXPECT_EQ(main().windowTitle(), "Kestova VID Uzaru Vuvide V1.5");
  ASSERT_EQ(main().Tasks().rowCount(), 2);
  // The installed profiles and the user's own, one list in name order (letter case aside).
  int shipped = 0;
  for (const auto& entry : fs::directory_iterator(AppDir() + "Profiles/"))
    shipped += entry.path().extension() == ".bpf";
  ASSERT_EQ(ui().cmbProfile->count(), shipped + 1);
  EXPECT_EQ(ui().cmbProfile->itemText(0), "ASF - Advanced Systems Format");
  EXPECT_NE(ui().cmbProfile->findText("My Small AVI"), -1);
  EXPECT_EQ(ui().cmbProfile->itemText(shipped), "WMV - Windows Media 8");
  for (int i = 1; i <= shipped; ++i)
    EXPECT_LT(
        ui().cmbProfile->itemText(i - 1).compare(ui().cmbProfile->itemText(i), Qt::CaseInsensitive),
        0);
  Choose("VOB - DVD");
  EXPECT_EQ(main().ProfilePath(), UserProfiles() + "VOB - DVD.bpf");
  EXPECT_EQ(program->OpSettingForm->OutputExtension, ".avi");
  Choose("My Small AVI");

  // The Settings dialog saves into the config folder; the temp folder is the cache's.
  EXPECT_EQ(SettingControls(*program->SettingForm).edtTempDir->text().toStdString(), Temp());
  const SettingControls settings(*program->SettingForm);
  settings->show();
  settings.rdbOverWrite->setChecked(true);
  settings.btnOK->click();
  EXPECT_EQ(ReadIniString(Preferences(), "Main", "Temp Dir", ""), Temp());
  EXPECT_TRUE(ReadIniBool(Preferences(), "Main", "Overwrite", false));

  const std::string outputs = home.path() + "joined videos/";
  fs::create_directories(outputs);
  ui().edtOutputFile->setText(QString::fromStdString(outputs + "joined"));
  Dispatch([this] { main().imgStartClick(); });
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "The joining is completed successfully.");
  const std::string output = outputs + "joined.avi";
  ASSERT_TRUE(fs::exists(output));
  EXPECT_NEAR(Duration(output), 2.0, 0.5);
  // The intermediates were made in the cache folder and are gone again.
  ASSERT_TRUE(fs::is_directory(Temp()));
  for (const auto& entry : fs::recursive_directory_iterator(Temp()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();

  // Help: no CHM viewer is registered here, so the HTML pages open in the browser.
  ui().tbtnHelp->click();
  EXPECT_EQ(shell.opened.back().toStdString(), AppDir() + "help/index.html");

  // Closing stores the profile and the output file for the next start.
  const int chosen = ui().cmbProfile->findText("My Small AVI");
  main().close();
  EXPECT_EQ(ReadIniInteger(Preferences(), "Main", "Profile", -2), chosen);
  EXPECT_EQ(ReadIniString(Preferences(), "Main", "Output File", ""), output);
  EXPECT_EQ(shell.messages.size(), 1u);
  program.reset();
  StartInstalled();
  EXPECT_EQ(ui().cmbProfile->currentText(), "My Small AVI");
  EXPECT_EQ(ui().edtOutputFile->text().toStdString(), output);
  EXPECT_EQ(ReadIniString(Preferences(), "Default", "Ask", ""), "1");

  // Nothing was written into the program folder.
  EXPECT_EQ(Listing(AppDir()), installed);
  EXPECT_EQ(ReadFile(AppDir() + "Preferences.ini"), ReadFile(FactoryPreferences()));
}

TEST_F(InstalledProgramTest, HelpOpensTheHelpFileWhereTheDesktopHasACHMViewer) {
  if (!fs::exists(AppDir() + "Vantorel.chm")) GTEST_SKIP() << "the help file is not built";
  home.write("system-data/applications/chm-viewer.desktop",
             "[Desktop Entry]\nType=Application\nName=CHM viewer\nExec=true %f\n"
             "MimeType=application/vnd.ms-htmlhelp;\n");
  home.write("system-data/applications/mimeinfo.cache",
             "[MIME Cache]\napplication/vnd.ms-htmlhelp=chm-viewer.desktop;\n");
  StartInstalled();
  ui().tbtnHelp->click();
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0].toStdString(), AppDir() + "Vantorel.chm");
}

TEST_F(InstalledProgramTest, TheInstalledCommandStartsFromItsLinkAndMakesTheUsersPreferences) {
  const std::string command = Root() + "usr/bin/vuvide";
  ASSERT_TRUE(fs::is_symlink(command));
  EXPECT_EQ(fs::read_symlink(command), "../lib/vuvide/vuvide");
  QProcess started;
  started.setProcessChannelMode(QProcess::ForwardedChannels);
  started.start(QString::fromStdString(command), {});
  ASSERT_TRUE(started.waitForStarted());
  // The first read of the preferences makes the user's copy; it is made at start-up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(Preferences()) && started.state() == QProcess::Running &&
         std::chrono::steady_clock::now() < deadline)
    QThread::msleep(50);
  ASSERT_TRUE(fs::exists(Preferences()));
  // Still running: it went on from there to show its window.
  EXPECT_FALSE(started.waitForFinished(2000)) << "exit code " << started.exitCode();
  started.kill();
  started.waitForFinished();
  EXPECT_EQ(ReadFile(Preferences()), ReadFile(FactoryPreferences()));
}

}  // namespace
}  // namespace vuvide::test
