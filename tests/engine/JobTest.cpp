// Start, Stop and the two passes, with the scripted fake encoder in place of the real
// one, so that every timing path (Stop during a run, a failing start) is exact.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "engine/CommandLine.h"
#include "engine/JobCommands.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tests/engine/FakeEncoderScript.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ReadFile.h"
#include "widgets/PictureButton.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// The profile SetUp selects; the assertion there ties it to the ".wmv" extension that every
// expected output name below relies on.
const char* const kProfile = "WMV - Windows Media 8";
// The opening words of the message shown when the encoder cannot be started; the tests expect a
// newline right after them.
const QString kReinstall = "Error. Please re-install Kestova VID Uzaru Vuvide";
// The plain window title; while a job runs, the tests expect the total percentage in front of it.
const QString kTitle = "Kestova VID Uzaru Vuvide V1.5";

// A run that reports its way through the clip and writes its output.
std::string FinishingRun() {
  // Reports positions of 5 s and 10 s, which reach the end of the default 10-second rows, then
  // writes its output file.
  return FakeBanner() + "chunk Pos:   5.0s  1f\\r\nchunk Pos:  10.0s  2f\\r\noutput\n";
}

// Each test starts with the shipped profiles, the fake encoder installed, Overwrite chosen, every
// completion action off and the output set to out/holiday.wmv. Tests then replace the script of
// single runs by giving that run's number.
class JobTest : public GuiTest {
 protected:
  void SetUp() override {
    app.copyShippedProfiles();
    Start();
    InstallFakeEncoder(app);
    ui().cmbProfile->setCurrentIndex(ui().cmbProfile->findText(kProfile));
    // Setting the index is followed by a direct call to cmbProfileChange, so the profile is loaded
    // before the assertion reads its extension.
    main().cmbProfileChange();
    ASSERT_EQ(program->OpSettingForm->OutputExtension, ".wmv");
    // The temp folder is named here but not created; some tests create it, while others depend on
    // its absence.
    temp = app.path() + "work/";
    outFolder = app.path() + "out/";
    fs::create_directories(outFolder);
    settings().edtTempDir->setText(QString::fromStdString(temp));
    settings().rdbOverWrite->setChecked(true);
    settings().chkOpenDir->setChecked(false);
    settings().chkExit->setChecked(false);
    settings().chkTurnoff->setChecked(false);
    // The name already ends in the profile's extension, so Start leaves it as it is.
    SetOutput(outFolder + "holiday.wmv");
    WriteFakeScript(app, FinishingRun());
  }

  SettingControls settings() { return SettingControls(*program->SettingForm); }

  void SetOutput(const std::string& text) {
    ui().edtOutputFile->setText(QString::fromStdString(text));
  }
  // Reads back the text the window holds, which Start may have changed, for example by appending
  // the extension.
  std::string Output() { return main().OutputFileText().toStdString(); }

  // Rows as the task list holds them, with input files that the fake encoder never reads.
  void AddRows(int count, const std::string& length = "00:00:10") {
    // Each row points at a real file under in/, so path checks see an existing input. The length
    // is what the progress percentages are computed from; the default is 10 s.
    for (int i = 0; i < count; ++i) {
      ltvItemData record;
      record.Path = app.write("in/clip " + std::to_string(i) + ".mp4", "a video");
      record.LengthText() = length;
      record.SizeText() = "320x240";
      record.StatusText() = "OK";
      record.BaseName() = "clip " + std::to_string(i);
      main().Tasks().Append(record);
    }
  }
  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < main().Tasks().Count(); ++row) {
      ltvItemData record;
      // Reads only the status column of each row.
      main().Tasks().ReadRow(row, kStatusItem, record);
      statuses.push_back(record.StatusText());
    }
    return statuses;
  }
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const auto& message : shell.messages) texts.push_back(message.text);
    return texts;
  }
  // Anything the job left in the temp folder: its own folder, an intermediate.
  bool IntermediatesLeft() const {
    // The error_code overload of is_empty does not throw, so an unreadable folder counts as empty.
    std::error_code error;
    return fs::exists(temp) && !fs::is_empty(temp, error);
  }
  // The job's own folder in the temp folder, from the output of its first run.
  std::string JobFolder(int run = 0) const {
    const auto arguments = FakeRunArguments(app, run);
    // The third argument of a conversion run is its intermediate path, and the job folder is that
    // path's parent with a trailing separator. Runs with fewer than three arguments give "".
    return arguments.size() > 2 ? fs::path(arguments[2]).parent_path().string() + "/" : "";
  }

  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : ui().ltvTask->selectionModel()->selectedRows())
      rows.push_back(index.row());
    return rows;
  }

  void ClickStart() {
    // The tests read the job's results right after this call, so the whole job, including any When
    // actions, runs inside it.
    Dispatch([this] { main().imgStartClick(); });
  }

  // Calls action (once) as soon as the marker file appears, while a run waits.
  void When(const std::string& marker, std::function<void()> action) {
    // Parented to the main window so it goes away with the window if the marker never appears; it
    // polls every 2 ms.
    auto* timer = new QTimer(&main());
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, marker, action] {
      if (!fs::exists(app.path() + marker)) return;
      // Stopping the timer before calling action keeps the action to one call, even when action
      // itself turns the event loop (key clicks, dialogs) and the timer would otherwise fire
      // again.
      timer->stop();
      timer->deleteLater();
      action();
    });
    timer->start();
  }

  // The tests pass jsIdle after a finished or failed join and jsStopped after a stop or a failed
  // conversion. The check also confirms that the progress pane gives way to the bottom centre pane
  // and that every list control is enabled again.
  void ExpectIdleWindow(int state) {
    EXPECT_EQ(job().State(), state);
    EXPECT_FALSE(job().InProgress());
    EXPECT_FALSE(ui().timerTime->isActive());
    EXPECT_TRUE(ui().panBottomLeft->isHidden());
    EXPECT_FALSE(ui().panBottomCenter->isHidden());
    EXPECT_FALSE(ui().imgStart->isHidden());
    EXPECT_TRUE(ui().imgStop->isHidden());
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui().tbtnAddFile, ui().tbtnAddDir, ui().tbtnUp, ui().tbtnDown, ui().tbtnRemove,
             ui().tbtnClear, ui().tbtnSetting, ui().ltvTask})
      EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }

  // The temp-folder setting, kept with a trailing separator.
  std::string temp;
  std::string outFolder;
};

TEST_F(JobTest, ConvertsEveryRowThenJoinsAndReportsSuccess) {
  AddRows(3);
  settings().chkOpenDir->setChecked(true);
  fs::create_directories(temp);
  ClickStart();

  // Three conversions and one join.
  ASSERT_EQ(FakeRunCount(app), 4);
  // The intermediates live in a folder of the job's own inside the temp folder.
  EXPECT_EQ(JobFolder().rfind(temp + "vuvide-jobs/job-", 0), 0u) << JobFolder();
  for (int row = 0; row < 3; ++row) {
    ltvItemData record;
    // kPartWholeRow fills the whole record, so Path is set.
    main().Tasks().ReadRow(row, kPartWholeRow, record);
    // Each conversion gets exactly the command line ConversionCommandLine builds for its row, with
    // the intermediate named by the row's index inside the job folder.
    EXPECT_EQ(FakeRunArguments(app, row),
              SplitCommandLine(ConversionCommandLine(
                  record.Path, IntermediatePath(JobFolder(), row), "640:480")));
  }
  // The join options are rebuilt here from the same settings form and the loaded profile's path.
  const std::string options = program->OpSettingForm->BuildJoinOptions(main().ProfilePath());
  EXPECT_EQ(FakeRunArguments(app, 3),
            SplitCommandLine(JoiningCommandLine(
                {JobFolder() + "0.avi", JobFolder() + "1.avi", JobFolder() + "2.avi"},
                outFolder + "holiday.wmv", options)));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Complete", "Complete", "Complete"}));
  EXPECT_FALSE(IntermediatesLeft());
  // The job folder is removed, but the temp folder the test created stays.
  EXPECT_TRUE(fs::is_directory(temp));
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "The joining is completed successfully.");
  EXPECT_EQ(shell.messages[0].caption, "Complete");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Information);
  // With chkOpenDir on, the output's folder is opened once, with its trailing separator.
  EXPECT_EQ(shell.opened, std::vector<QString>{QString::fromStdString(outFolder)});
  EXPECT_EQ(ui().pgbCurrent->value(), 100);
  EXPECT_EQ(ui().pgbTotal->value(), 100);
  EXPECT_EQ(ui().labTotalProgress->text(), "100%");
  EXPECT_EQ(ui().labRemaining->text(), "00:00:00");
  EXPECT_EQ(ui().labProcessTitle->text(), "Final Step: Joining all files...");
  EXPECT_EQ(shell.powerOffCalls, 0);
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, ShowsTheJobWhileItRuns) {
  AddRows(2);
  WriteFakeScript(
      app, FakeBanner() + "chunk Pos:   5.0s\\r\ntouch half-1\nwaitfile seen-1\noutput\n", 1);
  // Run 1, the second conversion, pauses on a marker file until this action writes seen-1, so the
  // checks see the window in the middle of the job.
  When("half-1", [this] {
    EXPECT_EQ(ui().labProcessTitle->text(), "Prepare (Converting):");
    EXPECT_EQ(ui().labConvertingFile->text(), "clip 1.mp4");
    EXPECT_FALSE(ui().labConvertingFile->isHidden());
    EXPECT_FALSE(ui().panBottomLeft->isHidden());
    EXPECT_TRUE(ui().panBottomCenter->isHidden());
    EXPECT_EQ(ui().labCurProgress->text(), "50%");    // 5 of 10 s
    EXPECT_EQ(ui().labTotalProgress->text(), "38%");  // (10 + 5) / 20 / 2 = 37.5
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Waiting for joining", "Converting"}));
    EXPECT_TRUE(ui().timerTime->isActive());
    EXPECT_TRUE(ui().imgStart->isHidden());
    EXPECT_FALSE(ui().imgStop->isHidden());
    EXPECT_FALSE(ui().ltvTask->isEnabled());
    EXPECT_FALSE(ui().tbtnSetting->isEnabled());
    EXPECT_TRUE(ui().tbtnAbout->isEnabled());
    EXPECT_TRUE(ui().tbtnHelp->isEnabled());
    // The total in the title, the row at work selected; the keys keep to the job lock.
    EXPECT_EQ(main().windowTitle(), "38% - " + kTitle);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    // None of these shortcuts may act while the job runs: no file dialog, no folder browse, no
    // status change and no message follow.
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_O, Qt::ControlModifier},
             {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_Up, Qt::ControlModifier},
             {Qt::Key_Z, Qt::ControlModifier},
             {Qt::Key_Return, Qt::ControlModifier}})
      QTest::keyClick(&main(), key, modifiers);
    EXPECT_TRUE(shell.openFilesCalls.empty());
    EXPECT_TRUE(shell.browseFolderTexts.empty());
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Waiting for joining", "Converting"}));
    EXPECT_TRUE(shell.messages.empty());
    // Releases run 1 past its waitfile.
    app.write("seen-1", "x");
  });
  // The join is run 2. It reports 15 s and then 12 s, and the expected bar keeps 15 s.
  WriteFakeScript(app,
                  FakeBanner() +
                      "chunk Pos:  15.0s\\r\nchunk Pos:  12.0s\\r\ntouch half-2\n"
                      "waitfile seen-2\noutput\n",
                  2);
  When("half-2", [this] {
    EXPECT_TRUE(ui().labConvertingFile->isHidden());
    // The join's position never goes down: 15 of 20 s.
    EXPECT_EQ(ui().labCurProgress->text(), "75%");
    EXPECT_EQ(ui().labTotalProgress->text(), "88%");  // 37.5 goes to 38, plus 50
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Joining", "Joining"}));
    EXPECT_EQ(main().windowTitle(), "88% - " + kTitle);
    app.write("seen-2", "x");
  });
  ClickStart();
  EXPECT_TRUE(fs::exists(app.path() + "seen-1"));
  EXPECT_TRUE(fs::exists(app.path() + "seen-2"));
  // Once the join ends, every row is Complete and the title loses its percentage.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Complete", "Complete"}));
  EXPECT_EQ(main().windowTitle(), kTitle);
}

TEST_F(JobTest, EscapeStopsAndEveryEndGivesBackThePlainTitle) {
  AddRows(2);
  WriteFakeScript(app, FakeBanner() + "output\nchunk Pos:   1.0s\\r\ntouch running-0\nhang\n", 0);
  // Escape acts as Stop while a conversion runs.
  When("running-0", [this] { QTest::keyClick(&main(), Qt::Key_Escape); });
  ClickStart();
  EXPECT_EQ(MessageTexts(), std::vector<QString>{"The Coversion is canceled."});
  // Only the row at work is marked Stop; the row not yet started keeps OK.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Stop", "OK"}));
  EXPECT_EQ(main().windowTitle(), kTitle);
  ExpectIdleWindow(jsStopped);

  // A failing join and an encoder that cannot start end the job too.
  fs::remove(app.path() + "fake-run-0.txt");
  // The join exits with status 3 after printing its error; both rows then read Failed.
  WriteFakeScript(app, FakeBanner() + "chunk Broken join\\n\nexit 3\n", 3);
  ClickStart();
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Failed", "Failed"}));
  EXPECT_EQ(main().windowTitle(), kTitle);
  // Without asapi.dll the encoder cannot start at all; the title must still come back plain.
  fs::remove(app.path() + "asapi.dll");
  ClickStart();
  EXPECT_EQ(main().windowTitle(), kTitle);
  EXPECT_TRUE(shell.notifications.empty()) << "the user was at the window all along";
}

TEST_F(JobTest, AJobThatEndsWhileTheUserIsElsewhereIsToldOnTheDesktop) {
  AddRows(2);
  QWidget elsewhere;
  // Activates another widget so the main window is not active when the job ends. Only then is the
  // end told on the desktop.
  const auto leaveTheWindow = [&] {
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_FALSE(main().isActiveWindow());
  };
  leaveTheWindow();
  ClickStart();
  // The desktop's notification service is asked for when the job starts, not before.
  EXPECT_EQ(shell.notificationsPrepared, 1);
  ASSERT_EQ(shell.notifications.size(), 1u);
  EXPECT_EQ(shell.notifications[0].summary, "Joining completed: holiday.wmv");
  EXPECT_EQ(shell.notifications[0].body,
            QString::fromStdString("The joined video is " + outFolder + "holiday.wmv."));
  EXPECT_FALSE(shell.notifications[0].failure);

  // A failure says what failed; the renamed output is the one named.
  settings().rdbRename->setChecked(true);
  WriteFakeScript(app, FakeBanner() + "chunk Broken join\\n\nexit 3\n", 5);
  leaveTheWindow();
  ClickStart();
  ASSERT_EQ(shell.notifications.size(), 2u);
  EXPECT_EQ(shell.notifications[1].summary, "Joining failed: holiday_1.wmv");
  EXPECT_TRUE(shell.notifications[1].body.startsWith(
      QString::fromStdString("The joining into \"" + outFolder + "holiday_1.wmv\" has failed")))
      << shell.notifications[1].body.toStdString();
  // Unlike the message box, the notification body carries no mention of the log.
  EXPECT_FALSE(shell.notifications[1].body.contains("log"));
  EXPECT_TRUE(shell.notifications[1].failure);

  // At the window, the message box is enough.
  main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  ClickStart();
  // No third notification: the count stays at two.
  EXPECT_EQ(shell.notifications.size(), 2u);
}

TEST_F(JobTest, StopDuringTheSecondOfThreeRowsCancelsTheConversion) {
  AddRows(3);
  // Run 1 writes its output, touches the marker and then hangs until Stop ends it.
  WriteFakeScript(app, FakeBanner() + "output\nchunk Pos:   1.0s\\r\ntouch running-1\nhang\n", 1);
  When("running-1", [this] {
    main().imgStopClick();
    EXPECT_EQ(job().State(), jsStopped);
    EXPECT_FALSE(ui().imgStart->isHidden());
    main().imgStopClick();   // the second click finds jsStopped and does nothing
    main().imgStartClick();  // nor does a Start before the first has returned
  });
  ClickStart();

  EXPECT_EQ(FakeRunCount(app), 2);  // no further row, and no join
  // Row 0 finished its conversion, row 1 was stopped, and row 2 never started.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Waiting for joining", "Stop", "OK"}));
  EXPECT_FALSE(IntermediatesLeft());
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "The Coversion is canceled.");
  EXPECT_EQ(shell.messages[0].caption, "Cancel");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Information);
  // No join ran, so no output was written.
  EXPECT_FALSE(fs::exists(outFolder + "holiday.wmv"));
  ExpectIdleWindow(jsStopped);

  // A later Start begins afresh: jsStopped means idle between jobs.
  fs::remove(app.path() + "fake-run-1.txt");
  // Also removes the recorded arguments of runs 0 and 1, so the count that follows is the new
  // job's four runs alone.
  for (int i = 0; i < 2; ++i) fs::remove(app.path() + "fake-args-" + std::to_string(i));
  ClickStart();
  EXPECT_EQ(FakeRunCount(app), 4);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Complete", "Complete", "Complete"}));
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, StopDuringTheJoinCancelsItAndLeavesNothingBehind) {
  AddRows(2);
  // With two rows the join is run 2. It writes its output before hanging, so the check after the
  // stop shows that this output was removed.
  WriteFakeScript(app, FakeBanner() + "output\nchunk Pos:   3.0s\\r\ntouch joining\nhang\n", 2);
  When("joining", [this] { main().imgStopClick(); });
  settings().chkOpenDir->setChecked(true);
  settings().chkExit->setChecked(true);
  ClickStart();

  EXPECT_EQ(FakeRunCount(app), 3);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Stop", "Stop"}));
  EXPECT_FALSE(IntermediatesLeft());
  EXPECT_EQ(MessageTexts(), std::vector<QString>{"The Joining is canceled."});
  EXPECT_EQ(shell.messages[0].caption, "Cancel");
  // The unfinished output the stopped run wrote is removed; no completion action ran.
  EXPECT_FALSE(fs::exists(outFolder + "holiday.wmv"));
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(main().isVisible());
  // A stop during the join is expected to end at jsIdle, while a stop during a conversion ends at
  // jsStopped.
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, StopOutsideARunningJobDoesNothing) {
  AddRows(2);
  main().imgStopClick();
  // Neither the state nor the hidden Stop button changes, and nothing is told.
  EXPECT_EQ(job().State(), jsIdle);
  EXPECT_TRUE(ui().imgStop->isHidden());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(JobTest, AMissingEncoderEndsTheConversionWithTheReinstallMessage) {
  AddRows(2);
  // The encoder is gone before Start, so the very first conversion cannot start.
  fs::remove(app.path() + "asapi.dll");
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  // The first words are the reinstall advice; then what cannot be started, and why.
  EXPECT_TRUE(shell.messages[0].text.startsWith(kReinstall + "\n"))
      << shell.messages[0].text.toStdString();
  EXPECT_TRUE(shell.messages[0].text.contains(QString::fromStdString(app.path() + "asapi.dll")));
  // The message gives the system's reason after the path that could not be started.
  EXPECT_TRUE(shell.messages[0].text.contains("No such file or directory"));
  EXPECT_TRUE(shell.messages[0].text.contains(QString::fromStdString(job().LogPath())));
  EXPECT_EQ(shell.messages[0].caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(shell.messages[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(shell.messages[0].extraButton, "Show log");
  // Only the row whose run failed is marked; the second row never ran.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Failed", "OK"}));
  EXPECT_FALSE(IntermediatesLeft());
  ExpectIdleWindow(jsStopped);
}

TEST_F(JobTest, AnEncoderThatCannotStartForTheJoinEndsTheJob) {
  AddRows(2);
  // The last conversion takes the encoder away.
  WriteFakeScript(app, FinishingRun() + "remove asapi.dll\n", 1);
  ClickStart();
  EXPECT_EQ(FakeRunCount(app), 2);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_TRUE(shell.messages[0].text.startsWith(kReinstall + "\n"))
      << shell.messages[0].text.toStdString();
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Failed", "Failed"}));
  EXPECT_FALSE(IntermediatesLeft());
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, AnOutputTheEncoderDidNotWriteIsAFailureNotASuccess) {
  AddRows(2);
  // The join reports a full 20 s yet writes no file, so its run alone cannot count as success.
  WriteFakeScript(app, FakeBanner() + "chunk Pos:  20.0s\\r\n", 2);  // writes nothing
  settings().chkExit->setChecked(true);
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].text.indexOf(QString::fromStdString(outFolder + "holiday.wmv")), -1);
  EXPECT_EQ(shell.messages[0].text.indexOf("success"), -1);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Failed", "Failed"}));
  EXPECT_FALSE(IntermediatesLeft());
  EXPECT_TRUE(main().isVisible());  // no completion action on a failed output
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, AnOldOutputLeftAsItWasIsNoSuccessEither) {
  AddRows(2);
  // The output exists only because it was there before. The run writes nothing, and the test
  // expects an error icon and failed rows.
  app.write("out/holiday.wmv", "an older video");
  WriteFakeScript(app, FakeBanner() + "chunk Pos:  20.0s\\r\n", 2);
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Failed", "Failed"}));
}

TEST_F(JobTest, RenameChoiceWritesTheFirstFreeIndexBesideAnExistingOutput) {
  AddRows(2);
  settings().rdbRename->setChecked(true);
  app.write("out/holiday.wmv", "the user's video");
  app.write("out/holiday_1.wmv", "an earlier renamed output");
  ClickStart();
  const auto join = FakeRunArguments(app, 2);
  ASSERT_GE(join.size(), 4u);
  EXPECT_EQ(join[2], "-o");
  // holiday.wmv and holiday_1.wmv are both taken, so _2 is the first free index. Neither existing
  // file is touched, and the output field keeps the name as typed.
  EXPECT_EQ(join[3], outFolder + "holiday_2.wmv");
  EXPECT_EQ(Output(), outFolder + "holiday.wmv");
  EXPECT_EQ(ReadFile(outFolder + "holiday.wmv"), "the user's video");
  EXPECT_EQ(ReadFile(outFolder + "holiday_1.wmv"), "an earlier renamed output");
  EXPECT_EQ(ReadFile(outFolder + "holiday_2.wmv"), "fake encoder output\n");
  EXPECT_EQ(MessageTexts(), std::vector<QString>{"The joining is completed successfully."});
}

TEST_F(JobTest, RenameChoiceWithoutAnExistingOutputWritesTheNameItself) {
  AddRows(2);
  settings().rdbRename->setChecked(true);
  SetOutput(outFolder + "my trip");
  ClickStart();
  const auto join = FakeRunArguments(app, 2);
  ASSERT_GE(join.size(), 4u);
  // With nothing to avoid, the typed name is used with the extension appended, space included.
  EXPECT_EQ(join[3], outFolder + "my trip.wmv");
}

TEST_F(JobTest, TurnOffAndExitTogetherOnlyPowerOffWithoutAMessage) {
  AddRows(2);
  settings().chkTurnoff->setChecked(true);
  settings().chkExit->setChecked(true);
  settings().chkOpenDir->setChecked(true);
  ClickStart();
  EXPECT_EQ(shell.powerOffCalls, 1);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_FALSE(main().isVisible());
  // With Turn off and Exit both chosen, power-off is asked for once with no message, no folder is
  // opened and the window hides. The state is expected to stay jsRunning.
  EXPECT_EQ(job().State(), jsRunning);
  EXPECT_FALSE(IntermediatesLeft());
}

TEST_F(JobTest, ExitAloneClosesTheWindowWithoutAMessage) {
  AddRows(2);
  settings().chkExit->setChecked(true);
  ClickStart();
  EXPECT_EQ(shell.powerOffCalls, 0);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_FALSE(main().isVisible());
}

TEST_F(JobTest, ClosingTheWindowDuringAJobStopsItFirst) {
  AddRows(2);
  WriteFakeScript(app, FakeBanner() + "output\ntouch running-0\nhang\n", 0);
  When("running-0", [this] {
    // Closing during a run is held back: the window stays visible until the job has stopped, and
    // it is hidden by the time ClickStart returns.
    main().close();
    EXPECT_TRUE(main().isVisible());  // it closes once the job has ended
  });
  ClickStart();
  EXPECT_EQ(FakeRunCount(app), 1);
  EXPECT_EQ(MessageTexts(), std::vector<QString>{"The Coversion is canceled."});
  EXPECT_FALSE(IntermediatesLeft());
  EXPECT_FALSE(main().isVisible());
}

TEST_F(JobTest, StartChecksInOrder) {
  const struct {
    int rows;
    std::string output;
    QString text;
    QString caption;
    // Null for the row-count cases, whose focus is not checked.
    QWidget* focus;
  } cases[] = {
      {1, outFolder + "holiday", "Please add at least 2 videos to the task for joining.",
       "Add More Videos", nullptr},
      {0, outFolder + "holiday", "Please add at least 2 videos to the task for joining.",
       "Add More Videos", nullptr},
      {2, "holiday.wmv", "The output path does not exist. Please specify another one.",
       "Output path does not exist", ui().edtOutputFile},
      {2, app.path() + "nowhere/holiday.wmv",
       "The output path does not exist. Please specify another one.", "Output path does not exist",
       ui().edtOutputFile},
      {2, "", "The output path does not exist. Please specify another one.",
       "Output path does not exist", ui().edtOutputFile},
      {2, outFolder, "Please specify the output file.", "Icorrect Filename", ui().edtOutputFile},
  };
  for (const auto& c : cases) {
    main().Tasks().Clear();
    AddRows(c.rows);
    SetOutput(c.output);
    shell.messages.clear();
    ClickStart();
    ASSERT_EQ(shell.messages.size(), 1u) << c.caption.toStdString();
    EXPECT_EQ(shell.messages[0].text, c.text);
    EXPECT_EQ(shell.messages[0].caption, c.caption);
    EXPECT_EQ(shell.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(shell.messages[0].buttons, MsgButtons::Ok);
    if (c.focus) {
      EXPECT_EQ(main().focusWidget(), c.focus) << c.caption.toStdString();
    }
    EXPECT_EQ(Output(), c.output);
    EXPECT_EQ(FakeRunCount(app), 0);
    ExpectIdleWindow(jsIdle);
  }
}

TEST_F(JobTest, StartRefusesAnOutputThatIsAnInputUnderEveryChoice) {
  AddRows(1);
  ltvItemData record;
  // Together with the row from AddRows, this makes two rows, and its path is the output the first
  // cases choose.
  record.Path = app.write("in/trip.wmv", "the user's trip");
  record.LengthText() = "00:00:10";
  main().Tasks().Append(record);
  // The link reaches the input folder by another path; the job folder made under temp is a place
  // where intermediates would go.
  fs::create_directory_symlink(app.path() + "in", app.path() + "linked");
  fs::create_directories(temp + "vuvide-jobs/job-Ab12Cd");
  // Every choice, Rename included, is refused. "linked/trip" gains ".wmv" and so names the same
  // file as in/trip.wmv, and the input's content stays as it was.
  const struct {
    QRadioButton* choice;
    std::string output;
    std::string inMessage;
  } cases[] = {
      {settings().rdbAsk, record.Path, "is the same file as the input \"" + record.Path},
      {settings().rdbOverWrite, record.Path, "is the same file as the input \"" + record.Path},
      {settings().rdbRename, record.Path, "is the same file as the input \"" + record.Path},
      {settings().rdbAsk, app.path() + "linked/trip", "the input \"" + record.Path},
      {settings().rdbOverWrite, app.path() + "linked/trip", "the input \"" + record.Path},
      {settings().rdbRename, app.path() + "linked/../in/trip.wmv", "the input \"" + record.Path},
      {settings().rdbOverWrite, temp + "vuvide-jobs/job-Ab12Cd/holiday",
       "a folder of intermediate files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    c.choice->setChecked(true);
    SetOutput(c.output);
    shell.messages.clear();
    ClickStart();
    // Told before anything runs, and nobody is asked about overwriting.
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_TRUE(shell.messages[0].text.contains(QString::fromStdString(c.inMessage)))
        << shell.messages[0].text.toStdString();
    EXPECT_EQ(shell.messages[0].caption, "Unsafe Output File");
    EXPECT_EQ(shell.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(main().focusWidget(), ui().edtOutputFile);
    EXPECT_EQ(FakeRunCount(app), 0);
    ExpectIdleWindow(jsIdle);
  }
  EXPECT_EQ(ReadFile(record.Path), "the user's trip");
}

TEST_F(JobTest, AppendsTheOutputTypeUnlessTheNameEndsInIt) {
  AddRows(2);
  // ".avi" is not the profile's type, so ".wmv" is appended after it; ".WMV" matches regardless of
  // case and is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"holiday", "holiday.wmv"},
      {"holiday.avi", "holiday.avi.wmv"},
      {"holiday.WMV", "holiday.WMV"},
  };
  // Each Start runs two conversions and a join, so the join of each pass is run runs - 1, and its
  // fourth argument is the output.
  int runs = 0;
  for (const auto& [typed, expected] : cases) {
    SetOutput(outFolder + typed);
    ClickStart();
    runs += 3;
    EXPECT_EQ(Output(), outFolder + expected);
    ASSERT_EQ(FakeRunCount(app), runs);
    EXPECT_EQ(FakeRunArguments(app, runs - 1)[3], outFolder + expected);
  }
}

TEST_F(JobTest, AskMeAnsweredNoStartsNothingAndKeepsTheExtension) {
  AddRows(2);
  settings().rdbAsk->setChecked(true);
  app.write("out/holiday.wmv", "the user's video");
  SetOutput(outFolder + "holiday");
  // The queued No answers the overwrite question. Nothing runs, yet the field keeps the appended
  // extension and focus goes to the output.
  shell.messageAnswers.push_back(MsgResult::No);
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text,
            "The output file is existent. Do you want to continue and overwrite it? \n\r"
            "Click \"No\" to specify another output filename.");
  EXPECT_EQ(shell.messages[0].caption, "File Exists");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Question);
  EXPECT_EQ(shell.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(FakeRunCount(app), 0);
  EXPECT_EQ(Output(), outFolder + "holiday.wmv");
  EXPECT_EQ(main().focusWidget(), ui().edtOutputFile);
  ExpectIdleWindow(jsIdle);
}

TEST_F(JobTest, AskMeAnsweredYesOverwrites) {
  AddRows(2);
  settings().rdbAsk->setChecked(true);
  app.write("out/holiday.wmv", "the user's video");
  shell.messageAnswers.push_back(MsgResult::Yes);
  ClickStart();
  // Two messages: the overwrite question, then the success message.
  EXPECT_EQ(MessageTexts().size(), 2u);
  EXPECT_EQ(MessageTexts().back(), "The joining is completed successfully.");
  EXPECT_EQ(FakeRunArguments(app, 2)[3], outFolder + "holiday.wmv");
  // The user's file was replaced by what the fake encoder writes.
  EXPECT_EQ(fs::file_size(outFolder + "holiday.wmv"), std::string("fake encoder output\n").size());
}

TEST_F(JobTest, OverwriteChoiceAsksNobody) {
  AddRows(2);
  app.write("out/holiday.wmv", "the user's video");
  ClickStart();
  EXPECT_EQ(MessageTexts(), std::vector<QString>{"The joining is completed successfully."});
}

TEST_F(JobTest, TempDirWithoutSeparatorOrWithAMissingParent) {
  AddRows(2);
  // A setting without a trailing separator: the job folder is still expected inside
  // <setting>/vuvide-jobs/.
  settings().edtTempDir->setText(QString::fromStdString(app.path() + "scratch"));
  ClickStart();
  // The job's folder lies in the temp folder the setting names, a separator added.
  const auto inFolder = [&](int run, const std::string& folder, const char* name) {
    const fs::path intermediate = FakeRunArguments(app, run)[2];
    EXPECT_EQ(intermediate.filename(), name);
    EXPECT_EQ(intermediate.parent_path().parent_path().string() + "/", folder + "vuvide-jobs/");
  };
  inFolder(0, app.path() + "scratch/", "0.avi");

  // The parent is missing, so the job is expected under app.path()+"temp/". Runs 3 and 4 are this
  // second job's conversions, and that folder is empty again afterwards.
  settings().edtTempDir->setText(QString::fromStdString(app.path() + "no/such"));
  ClickStart();
  inFolder(3, app.path() + "temp/", "0.avi");
  inFolder(4, app.path() + "temp/", "1.avi");
  EXPECT_TRUE(fs::is_empty(app.path() + "temp/"));
}

TEST_F(JobTest, NoUsableTempFolderEndsTheJobWithAMessage) {
  AddRows(2);
  // An empty setting gives a message, no run, unchanged rows and jsStopped.
  settings().edtTempDir->setText("");
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(FakeRunCount(app), 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"OK", "OK"}));
  ExpectIdleWindow(jsStopped);

  // A plain file where the fallback folder would go leaves no usable temp folder; the message
  // names the setting with a separator added.
  app.write("temp", "a file where the fallback folder would go");
  settings().edtTempDir->setText(QString::fromStdString(app.path() + "no/such"));
  shell.messages.clear();
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].text.indexOf(QString::fromStdString(app.path() + "no/such/")), -1);
  EXPECT_EQ(FakeRunCount(app), 0);
  ExpectIdleWindow(jsStopped);
}

TEST_F(JobTest, RowsWithoutPlayTimeLeaveTheBarsWhereTheyAre) {
  // Rows with no play time: a 4-second report moves neither bar, yet the finished job shows 100%.
  AddRows(2, "00:00:00");
  WriteFakeScript(app, FakeBanner() + "chunk Pos:   4.0s\\r\ntouch seen\nwaitfile go\noutput\n", 0);
  When("seen", [this] {
    EXPECT_EQ(ui().labCurProgress->text(), "0%");
    EXPECT_EQ(ui().labTotalProgress->text(), "0%");
    app.write("go", "x");
  });
  ClickStart();
  EXPECT_EQ(ui().labTotalProgress->text(), "100%");
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Complete", "Complete"}));
}

TEST_F(JobTest, AFailingRunIsToldWithItsReasonAndShowLogOpensTheLog) {
  AddRows(2);
  // Run 1, the second conversion, prints a reason and exits with status 1.
  WriteFakeScript(app,
                  FakeBanner() + "output\nchunk Cannot read \"" + app.path() +
                      "in/clip 1.mp4\": Invalid data found when processing input\n\nexit 1\n",
                  1);
  settings().chkExit->setChecked(true);
  // The extra answer opens the job's log, whose path lies under state/vuvide/logs/.
  shell.messageAnswers.push_back(MsgResult::Extra);  // the user presses "Show log"
  ClickStart();

  EXPECT_EQ(FakeRunCount(app), 2);  // no join after a failed conversion
  ASSERT_EQ(shell.messages.size(), 1u);
  const RecordedMessage& box = shell.messages[0];
  EXPECT_TRUE(box.text.startsWith(QString::fromStdString(
      "The conversion of \"" + app.path() + "in/clip 1.mp4\" has failed: Cannot read \"" +
      app.path() + "in/clip 1.mp4\": Invalid data found when processing input")))
      << box.text.toStdString();
  const std::string log = job().LogPath();
  EXPECT_EQ(log.rfind(app.path() + "state/vuvide/logs/job-", 0), 0u) << log;
  EXPECT_TRUE(box.text.contains(QString::fromStdString(log)));
  EXPECT_EQ(box.icon, MsgIcon::Error);
  EXPECT_EQ(box.caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(box.extraButton, "Show log");
  EXPECT_EQ(shell.opened, std::vector<QString>{QString::fromStdString(log)});
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"Waiting for joining", "Failed"}));
  EXPECT_FALSE(IntermediatesLeft());
  EXPECT_TRUE(main().isVisible());  // "Exit" is a completion action: not on a failure
  ExpectIdleWindow(jsStopped);
}

// The profile's file is removed after it was loaded, so Start reports the problem before any run
// and stays at jsIdle.
TEST_F(JobTest, StartChecksTheOutputChoicesBeforeAnyRun) {
  AddRows(2);
  // The chosen profile's file went away after it was loaded.
  fs::remove(main().ProfilePath());
  ClickStart();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "No output profile is loaded. Please choose a profile.");
  EXPECT_EQ(FakeRunCount(app), 0);
  ExpectIdleWindow(jsIdle);
}

}  // namespace
}  // namespace vuvide::test
