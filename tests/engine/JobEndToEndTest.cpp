// A whole job with the real encoder program and MEncoder, on clips made at test time:
// Start, both passes, and a joined output that decodes and lasts as long as its inputs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>

#include "engine/JobCommands.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tests/support/Clips.h"
#include "tests/support/GuiTest.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// One instantiation of the test: the profile name picked in the profile box, and the extension,
// with its dot, that the job is expected to add to an output name given without one.
struct Case {
  const char* profile;
  const char* extension;
};

// The test reaches the program folder, the window and the recorded messages through app, ui(),
// main(), shell and job(); its parameter is a Case.
class JobEndToEndTest : public GuiTest, public ::testing::WithParamInterface<Case> {};

TEST_P(JobEndToEndTest, JoinsThreeDifferentClipsIntoOnePlayableFile) {
  app.copyShippedProfiles();
  app.linkEncoder();
  // The input and output folders have a blank in their names, so every path must come through the
  // command lines intact.
  const std::string in = app.path() + "in put/";
  fs::create_directories(in);
  // The first values of the three clips add up to 2.0 + 1.5 + 2.5 = 6.0 s, the length the joined
  // file is checked against at the end.
  ClipSpec first{2.0, 320, 240, 25, true, 44100, 2, ""};
  ClipSpec second{1.5, 480, 360, 30, false, 44100, 2, ""};
  ClipSpec third{2.5, 640, 480, 24, true, 48000, 1, ""};
  const std::vector<std::string> clips = {MakeClip(in + "first clip.mp4", first),
                                          MakeClip(in + "second.avi", second),
                                          MakeClip(in + "third.mkv", third)};
  Start();
  for (const auto& clip : clips) main().AddFile(clip);
  ASSERT_EQ(main().Tasks().Count(), 3);
  ui().cmbProfile->setCurrentIndex(ui().cmbProfile->findText(GetParam().profile));
  ASSERT_GE(ui().cmbProfile->currentIndex(), 0);
  main().cmbProfileChange();
  const std::string temp = app.path() + "work/";
  SettingControls(*program->SettingForm).edtTempDir->setText(QString::fromStdString(temp));
  SettingControls(*program->SettingForm).rdbOverWrite->setChecked(true);
  SettingControls(*program->SettingForm).chkExit->setChecked(false);
  SettingControls(*program->SettingForm).chkTurnoff->setChecked(false);
  SettingControls(*program->SettingForm).chkOpenDir->setChecked(true);
  const std::string folder = app.path() + "out put/";
  fs::create_directories(folder);
  // The output name is given without an extension; the check below expects the job to have added
  // the profile's extension to it.
  ui().edtOutputFile->setText(QString::fromStdString(folder + "joined"));

  Dispatch([this] { main().imgStartClick(); });

  const std::string output = folder + "joined" + GetParam().extension;
  EXPECT_EQ(ui().edtOutputFile->text().toStdString(), output);
  // Exactly one message is expected. With chkExit off the program stays open to show it, and with
  // chkOpenDir on the output folder is opened once.
  ASSERT_EQ(shell.messages.size(), 1u) << shell.messages[0].text.toStdString();
  EXPECT_EQ(shell.messages[0].text, "The joining is completed successfully.");
  EXPECT_EQ(shell.messages[0].caption, "Complete");
  EXPECT_EQ(shell.opened, std::vector<QString>{QString::fromStdString(folder)});
  for (int row = 0; row < 3; ++row) {
    ltvItemData record;
    main().Tasks().ReadRow(row, kStatusItem, record);
    EXPECT_EQ(record.StatusText(), "Complete") << row;
  }
  EXPECT_TRUE(fs::is_empty(temp));  // the job's folder of intermediates went with the job
  EXPECT_EQ(job().State(), jsIdle);
  EXPECT_EQ(ui().labTotalProgress->text(), "100%");

  ASSERT_TRUE(fs::exists(output));
  // ffmpeg decodes the whole file into its null output with only errors shown, so an empty answer
  // means every frame decoded.
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(output) + " -f null - 2>&1"),
            "");
  EXPECT_NEAR(Duration(output), 6.0, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Containers, JobEndToEndTest,
                         ::testing::Values(Case{"MP4 - MPEG-4 + AAC", ".mp4"},
                                           Case{"WMV - Windows Media 8", ".wmv"}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // The generated test name is the extension without its dot, so the
                           // cases are named mp4 and wmv.
                           return std::string(param.param.extension + 1);
                         });

}  // namespace
}  // namespace vuvide::test
