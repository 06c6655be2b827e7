// The Settings dialog on a throw-away program folder: what it reads at start-up,
// shows, saves, cancels and loads as defaults, and its layout.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/IniFile.h"
#include "prefs/SettingForm.h"
#include "tests/support/GuiTest.h"

namespace vuvide::test {
namespace {

// Drives the Settings dialog on a throw-away program folder. Start builds the program and Open
// clicks the toolbar button as a user would. The helpers read the preferences file whole or key by
// key from [Main], report the overwrite choice, and set or check a complete changed or factory set
// of values. The tests cover layout and keyboard behaviour, and what OK, Cancel, the close box and
// Load Default do to the dialog, the main window and the file. They also cover how the overwrite
// and Auto Exit keys are read, and the error box and file choosers through the recording shell.
// Cases that need several preference files build their own TempAppDir and Program instead of
// calling Start.
class SettingFormTest : public GuiTest {
 protected:
  // A new SettingControls view over program's SettingForm is made on each call, so every test
  // calls Start before using it.
  SettingControls form() { return SettingControls(*program->SettingForm); }

  // Opens the dialog as the toolbar button does.
  void Open() {
    ui().tbtnSetting->click();
    // Events queued by the click are run before visibility is checked.
    ProcessEvents();
    ASSERT_TRUE(form()->isVisible());
  }

  std::string FileText() const {
    // The file is read in binary mode so its bytes, line endings included, can be compared exactly
    // with the expected text.
    std::ifstream in(app.preferences(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Stored(const char* key) const {
    // "<missing>" tells an absent key apart from an empty value; the Load Default Yes test relies
    // on this for Rename.
    return ReadIniString(app.preferences(), "Main", key, "<missing>");
  }

  // Which overwrite choice is shown: "Ask", "Overwrite", "Rename", "" for none, or
  // "several" when the group is broken.
  std::string Choice() {
    std::string shown;
    int count = 0;
    // Every button is visited, so two checked choices are counted. Ask and Rename both checked
    // give "several", and none checked give "".
    for (auto [button, name] : {std::pair{form().rdbAsk, "Ask"},
                                {form().rdbOverWrite, "Overwrite"},
                                {form().rdbRename, "Rename"}})
      if (button->isChecked()) {
        shown = name;
        ++count;
      }
    return count > 1 ? "several" : shown;
  }

  // Changes every value of the dialog.
  void ChangeEverything() {
    // Every value is moved away from its factory value: Open Dir off, Exit and Turn Off on, and
    // Rename in place of Ask.
    form().edtOutputFile->setText("/videos/changed.mp4");
    form().edtTempDir->setText("/scratch/tmp/");
    form().chkOpenDir->setChecked(false);
    form().chkExit->setChecked(true);
    form().chkTurnoff->setChecked(true);
    // A click rather than setChecked, so the choice goes through the group's handling as a user's
    // would.
    form().rdbRename->click();
  }

  void ExpectEverythingChanged() {
    EXPECT_EQ(form().edtOutputFile->text(), "/videos/changed.mp4");
    EXPECT_EQ(form().edtTempDir->text(), "/scratch/tmp/");
    EXPECT_FALSE(form().chkOpenDir->isChecked());
    EXPECT_TRUE(form().chkExit->isChecked());
    EXPECT_TRUE(form().chkTurnoff->isChecked());
    EXPECT_EQ(Choice(), "Rename");
  }

  // The output file is passed in because it comes from the main window's box, not from the
  // defaults; the temp folder is the program folder's temp/.
  void ExpectFactoryValues(const std::string& outputFile) {
    EXPECT_EQ(form().edtOutputFile->text().toStdString(), outputFile);
    EXPECT_EQ(form().edtTempDir->text().toStdString(), app.path() + "temp/");
    EXPECT_TRUE(form().chkOpenDir->isChecked());
    EXPECT_FALSE(form().chkExit->isChecked());
    EXPECT_FALSE(form().chkTurnoff->isChecked());
    EXPECT_EQ(Choice(), "Ask");
  }

  // Closing the dialog in any way must enable the main window again.
  void ExpectClosed() {
    EXPECT_FALSE(form()->isVisible());
    EXPECT_TRUE(main().isEnabled());
  }
};

TEST_F(SettingFormTest, LayoutNamesCaptionsPositionsAndTabOrder) {
  Start();
  SettingControls f = form();
  EXPECT_EQ(f->windowTitle(), "Settings");
  // Equal minimum and maximum sizes keep the fixed size from being resized.
  EXPECT_EQ(f->size(), QSize(391, 380));
  EXPECT_EQ(f->minimumSize(), f->maximumSize());
  EXPECT_EQ(f.panMain->geometry(), QRect(0, 0, 391, 5));

  const struct {
    QWidget* widget;
    const char* name;
    QString caption;
    QRect geometry;
  } controls[] = {
      {f.edtOutputFile, "edtOutputFile", "", {112, 16, 225, 21}},
      {f.SpeedButton1, "SpeedButton1", "", {344, 16, 23, 22}},
      {f.edtTempDir, "edtTempDir", "", {112, 48, 225, 21}},
      {f.SpeedButton2, "SpeedButton2", "", {344, 48, 23, 22}},
      {f.Bevel2, "Bevel2", "", {8, 72, 369, 17}},
      {f.chkOpenDir,
       "chkOpenDir",
       "Open the output directory when the task is completed. ",
       {24, 104, 281, 17}},
      {f.chkExit, "chkExit", "Exit the program when the task is completed.", {24, 136, 233, 17}},
      {f.chkTurnoff,
       "chkTurnoff",
       "Turn off the computer when the task is completed.",
       {24, 168, 257, 17}},
      {f.gpbOverWrite, "gpbOverWrite", "Output File Overwrite", {16, 204, 353, 105}},
      {f.rdbAsk, "rdbAsk", "Ask me.", {24, 24, 65, 17}},
      {f.rdbOverWrite, "rdbOverWrite", "Overwrite", {24, 50, 305, 17}},
      {f.rdbRename, "rdbRename", "Not overwrite (Rename to <Filename> + Index", {24, 75, 305, 17}},
      {f.btnDefault, "btnDefault", "&Load Default", {16, 331, 89, 25}},
      {f.btnOK, "btnOK", "&OK", {208, 331, 75, 25}},
      {f.btnCancel, "btnCancel", "&Cancel", {296, 331, 75, 25}},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.widget->objectName(), c.name);
    // The bevel only decorates: a screen reader has nothing to say of it.
    EXPECT_EQ(c.widget->accessibleName().isEmpty(), c.widget == f.Bevel2);
    // A check box or radio button may be wider than laid out when the font needs
    // more room for its caption (never past its parent's margin), never narrower.
    QRect expected = c.geometry;
    if (qobject_cast<QCheckBox*>(c.widget) || qobject_cast<QRadioButton*>(c.widget)) {
      // Room is the parent's width minus an 8-pixel right margin minus the left edge. For
      // chkOpenDir at x 24 in the 391-wide form that is 359, so its 281 may widen up to 359. For a
      // radio button at 24 in the 353-wide group it is 321.
      const int room = c.widget->parentWidget()->width() - 8 - expected.left();
      expected.setWidth(std::max(expected.width(), std::min(c.widget->sizeHint().width(), room)));
    }
    EXPECT_EQ(c.widget->geometry(), expected);
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
      EXPECT_EQ(button->text(), c.caption);
    }
    if (auto* group = qobject_cast<QGroupBox*>(c.widget)) {
      EXPECT_EQ(group->title(), c.caption);
    }
  }
  // The radio buttons must sit inside the group box, which is what ties them together as one
  // choice.
  for (QRadioButton* r : {f.rdbAsk, f.rdbOverWrite, f.rdbRename})
    EXPECT_EQ(r->parentWidget(), f.gpbOverWrite);
  EXPECT_EQ(f.labOutputFile->text(), "Default Output File:");
  EXPECT_EQ(f.labOutputFile->buddy(), f.edtOutputFile);
  EXPECT_EQ(f.labTempDir->text(), "Temp Folder:");
  EXPECT_EQ(f.labTempDir->buddy(), f.edtTempDir);

  // The small picture buttons take no focus but are named for assistive tools.
  EXPECT_EQ(f.SpeedButton1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(f.SpeedButton2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(f.SpeedButton1->accessibleName(), "Choose Default Output File");
  EXPECT_EQ(f.SpeedButton2->accessibleName(), "Choose Temp Folder");
  EXPECT_FALSE(f.SpeedButton1->icon().isNull());
  EXPECT_FALSE(f.SpeedButton2->icon().isNull());

  // Tab order: each control's next focusable control in the chain.
  QWidget* const order[] = {f.btnOK,      f.btnCancel, f.btnDefault, f.edtOutputFile,
                            f.chkOpenDir, f.chkExit,   f.chkTurnoff, f.rdbOverWrite,
                            f.rdbRename,  f.rdbAsk,    f.edtTempDir};
  // NoFocus widgets, such as the picture buttons, are skipped so each step lands on the next
  // control Tab would reach.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
  }
}

TEST_F(SettingFormTest, TabEntersTheOverwriteGroupAtTheSelectedChoice) {
  Start();
  Open();
  SettingControls f = form();
  const struct {
    QRadioButton* selected;  // none: the group holds no selection
    QRadioButton* entered;
    // Where Up, then Down, then Down again move the focus from the entered choice.
    std::vector<QRadioButton*> arrows;
  } cases[] = {{f.rdbAsk, f.rdbAsk, {f.rdbAsk, f.rdbOverWrite, f.rdbRename}},
               {f.rdbRename, f.rdbRename, {f.rdbOverWrite, f.rdbRename, f.rdbRename}},
               {f.rdbOverWrite, f.rdbOverWrite, {f.rdbAsk, f.rdbOverWrite, f.rdbRename}},
               {nullptr, f.rdbOverWrite, {f.rdbAsk, f.rdbOverWrite, f.rdbRename}}};
  // Each case first sets the group: only the case's selected button gets true, and with nullptr
  // all three get false.
  for (const auto& c : cases) {
    for (QRadioButton* choice : {f.rdbAsk, f.rdbOverWrite, f.rdbRename})
      f->ApplyOverwriteChoice(choice, choice == c.selected);
    f.chkTurnoff->setFocus();
    // Tab from chkTurnoff enters the group at the checked choice; with none checked it lands on
    // rdbOverWrite, the next in the tab order.
    QTest::keyClick(f.chkTurnoff, Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), c.entered) << c.entered->objectName().toStdString();
    // The next Tab leaves the group; Shift+Tab comes back to the same choice.
    QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), f.edtTempDir);
    QTest::keyClick(f.edtTempDir, Qt::Key_Backtab);
    EXPECT_EQ(f->focusWidget(), c.entered);
    // The arrow keys reach every choice. They select as they go where a choice was
    // selected; with none selected they only move, and Space selects.
    std::vector<QRadioButton*> reached;
    // Up stops at the first choice and Down at the last. From Rename: Up gives OverWrite, Down
    // gives Rename, and Down again stays on Rename.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
      QTest::keyClick(f->focusWidget(), key);
      reached.push_back(qobject_cast<QRadioButton*>(f->focusWidget()));
      ASSERT_NE(reached.back(), nullptr);
      EXPECT_EQ(reached.back()->isChecked(), c.selected != nullptr);
    }
    EXPECT_EQ(reached, c.arrows);
    // Only the empty case checks that moving selected nothing and that Space then selects.
    if (!c.selected) {
      for (QRadioButton* choice : {f.rdbAsk, f.rdbOverWrite, f.rdbRename})
        EXPECT_FALSE(choice->isChecked()) << choice->objectName().toStdString();
      QTest::keyClick(f.rdbRename, Qt::Key_Space);
      EXPECT_TRUE(f.rdbRename->isChecked());
    }
  }
}

TEST_F(SettingFormTest, EnterAndEscapeNeitherPressAButtonNorCloseTheDialog) {
  Start();
  Open();
  // No button may be a default or auto-default, otherwise Return would press it.
  for (QPushButton* b : {form().btnOK, form().btnCancel, form().btnDefault}) {
    EXPECT_FALSE(b->autoDefault());
    EXPECT_FALSE(b->isDefault());
  }
  form().edtOutputFile->setText("/videos/typed.avi");
  for (QWidget* target :
       {static_cast<QWidget*>(form().edtOutputFile), static_cast<QWidget*>(form().btnOK),
        static_cast<QWidget*>(form().btnCancel)})
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
      QTest::keyClick(target, key);
  ProcessEvents();
  EXPECT_TRUE(form()->isVisible());
  // The main window stays disabled while the dialog is open, and no key saved anything or raised a
  // message.
  EXPECT_FALSE(main().isEnabled());
  EXPECT_EQ(form().edtOutputFile->text(), "/videos/typed.avi");
  EXPECT_FALSE(std::filesystem::exists(app.preferences()));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SettingFormTest, WithoutPreferencesTheDialogShowsTheDefaults) {
  Start();
  ExpectFactoryValues("");
}

// At start the dialog shows the stored Output File, but opening replaces it with the main window's
// text, in the box and in its snapshot.
TEST_F(SettingFormTest, ShowingCopiesTheMainOutputFileAndDisablesTheMainWindow) {
  app.write("Preferences.ini", "[Main]\nOutput File=/stored/old.avi\n");
  Start();
  EXPECT_EQ(form().edtOutputFile->text(), "/stored/old.avi");
  ui().edtOutputFile->setText("/videos/main.avi");
  Open();
  EXPECT_FALSE(main().isEnabled());
  EXPECT_EQ(form().edtOutputFile->text(), "/videos/main.avi");
  EXPECT_EQ(form()->Snapshot().OutputFile, "/videos/main.avi");
}

// Cancel returns to the values of the opening: the factory ones, with the output file taken from
// the main window. It writes no file.
TEST_F(SettingFormTest, CancelChangesNothing) {
  Start();
  ui().edtOutputFile->setText("/videos/main.avi");
  Open();
  ChangeEverything();
  form().btnCancel->click();
  ProcessEvents();
  ExpectClosed();
  ExpectFactoryValues("/videos/main.avi");
  EXPECT_EQ(ui().edtOutputFile->text(), "/videos/main.avi");
  EXPECT_FALSE(std::filesystem::exists(app.preferences()));
}

// The existing Version key is kept in front, and the eight keys follow in a fixed order with true
// and false written as 1 and 0.
TEST_F(SettingFormTest, OkWritesTheEightKeysInOrderAndTheMainOutputFile) {
  app.write("Preferences.ini", "[Main]\nVersion=1.5\n");
  Start();
  Open();
  ChangeEverything();
  form().btnOK->click();
  ProcessEvents();
  ExpectClosed();
  EXPECT_EQ(ui().edtOutputFile->text(), "/videos/changed.mp4");
  EXPECT_EQ(FileText(),
            "[Main]\nVersion=1.5\nOutput File=/videos/changed.mp4\nTemp Dir=/scratch/tmp/\n"
            "Auto Open Dir=0\nAuto Exit=1\nAuto Turn Off=1\nAsk=0\nOverwrite=0\nRename=1\n");
  EXPECT_TRUE(shell.messages.empty());
  // The values stay in the dialog for the engine.
  ExpectEverythingChanged();
}

// The close box saves nothing but keeps the changed values, and it does not pass the output file
// to the main window.
TEST_F(SettingFormTest, CloseBoxKeepsValuesInForceButNotInTheFile) {
  Start();
  Open();
  ChangeEverything();
  form()->close();
  ProcessEvents();
  ExpectClosed();
  ExpectEverythingChanged();
  EXPECT_FALSE(std::filesystem::exists(app.preferences()));
  // The main window's box keeps its text; the next opening copies it in again.
  EXPECT_EQ(ui().edtOutputFile->text(), "");

  // This second opening copies the main window's empty text in again. Its Cancel returns to the
  // values left by the close box.
  Open();
  form().edtOutputFile->setText("/videos/changed.mp4");
  form().chkExit->setChecked(false);
  form().rdbAsk->click();
  form().btnCancel->click();
  ProcessEvents();
  // Back to the values of this opening (the output file comes from the main window).
  EXPECT_EQ(form().edtOutputFile->text(), "");
  EXPECT_EQ(form().edtTempDir->text(), "/scratch/tmp/");
  EXPECT_TRUE(form().chkExit->isChecked());
  EXPECT_EQ(Choice(), "Rename");
}

// Answering No leaves every change in place and the dialog open; the question is owned by the
// dialog.
TEST_F(SettingFormTest, LoadDefaultAnsweredNoChangesNothing) {
  app.write("Preferences.ini", "[Default]\nOutput File=/factory/out.avi\nAuto Exit=1\n");
  Start();
  Open();
  ChangeEverything();
  shell.messageAnswers.push_back(MsgResult::No);
  form().btnDefault->click();
  ASSERT_EQ(shell.messages.size(), 1u);
  const RecordedMessage& q = shell.messages[0];
  EXPECT_EQ(q.owner, form().form);
  EXPECT_EQ(q.text, "Are you sure to load the default preferences?");
  EXPECT_EQ(q.caption, "Load Default");
  EXPECT_EQ(q.icon, MsgIcon::Question);
  EXPECT_EQ(q.buttons, MsgButtons::YesNo);
  ExpectEverythingChanged();
  EXPECT_TRUE(form()->isVisible());
}

TEST_F(SettingFormTest, LoadDefaultAnsweredYesShowsTheFactoryValuesAndCancelReturns) {
  // The section and key names are matched without regard to case: "[default]" and "OUTPUT FILE"
  // are still read. Ask, then Rename, is read true, and the later one wins.
  app.write("Preferences.ini",
            "[Main]\nOutput File=/stored/main.avi\nTemp Dir=/stored/tmp/\nAsk=0\nOverwrite=1\n"
            "[default]\nOUTPUT FILE=/factory/out.avi\nAuto Exit=1\nAuto Turn Off=0\nAsk=1\n"
            "Overwrite=0\nRename=1\n");
  Start();
  Open();
  const std::string before = FileText();
  shell.messageAnswers.push_back(MsgResult::Yes);
  form().btnDefault->click();
  EXPECT_EQ(form().edtOutputFile->text(), "/factory/out.avi");
  EXPECT_EQ(form().edtTempDir->text(), "/stored/tmp/");  // no temp folder among the defaults
  EXPECT_FALSE(form().chkOpenDir->isChecked());          // missing here reads false
  EXPECT_TRUE(form().chkExit->isChecked());
  EXPECT_FALSE(form().chkTurnoff->isChecked());
  EXPECT_EQ(Choice(), "Rename");
  EXPECT_EQ(FileText(), before);  // nothing is saved

  // Cancel goes back to the values read from [Main] at start: Overwrite=1 after Ask=0 shows
  // Overwrite, and the absent Auto Open Dir leaves that box ticked. Nothing is written.
  form().btnCancel->click();
  ProcessEvents();
  EXPECT_EQ(form().edtOutputFile->text(), "/stored/main.avi");
  EXPECT_EQ(form().edtTempDir->text(), "/stored/tmp/");
  EXPECT_TRUE(form().chkOpenDir->isChecked());
  EXPECT_FALSE(form().chkExit->isChecked());
  EXPECT_EQ(Choice(), "Overwrite");
  EXPECT_EQ(Stored("Output File"), "/stored/main.avi");
  EXPECT_EQ(Stored("Rename"), "<missing>");
}

// With no default section, the output file reads empty, every box reads unticked, the choice falls
// back to Ask, and the temp folder is kept.
TEST_F(SettingFormTest, LoadDefaultWithoutADefaultSection) {
  app.write("Preferences.ini",
            "[Main]\nOutput File=/stored/main.avi\nTemp Dir=/stored/tmp/\nAuto Open Dir=1\n"
            "Auto Exit=1\nAuto Turn Off=1\nAsk=0\nRename=1\n");
  Start();
  Open();
  shell.messageAnswers.push_back(MsgResult::Yes);
  form().btnDefault->click();
  EXPECT_EQ(form().edtOutputFile->text(), "");
  EXPECT_EQ(form().edtTempDir->text(), "/stored/tmp/");
  EXPECT_FALSE(form().chkOpenDir->isChecked());
  EXPECT_FALSE(form().chkExit->isChecked());
  EXPECT_FALSE(form().chkTurnoff->isChecked());
  EXPECT_EQ(Choice(), "Ask");
  // A following OK empties the main window's box and the stored output file.
  form().btnOK->click();
  ProcessEvents();
  EXPECT_EQ(ui().edtOutputFile->text(), "");
  EXPECT_EQ(Stored("Output File"), "");
  EXPECT_EQ(Stored("Temp Dir"), "/stored/tmp/");
}

// Choices are read in the order Ask, Overwrite, Rename and the last true one wins. All false, or
// only Ask=0, selects nothing, and with no keys Ask is shown. "written" lists the three stored
// digits in that order.
TEST_F(SettingFormTest, OverwriteKeysLastTrueWinsAndNoneSelectsNothing) {
  const struct {
    const char* keys;
    const char* shown;
    const char* written;  // Ask, Overwrite, Rename after OK
  } cases[] = {
      {"", "Ask", "100"},
      {"Ask=0\nOverwrite=0\nRename=0\n", "", "000"},
      {"Ask=1\nOverwrite=1\n", "Overwrite", "010"},
      {"Ask=1\nOverwrite=1\nRename=1\n", "Rename", "001"},
      {"Ask=0\nRename=1\n", "Rename", "001"},
      {"Ask=0\n", "", "000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempAppDir dir;
    dir.write("Preferences.ini", std::string("[Main]\n") + c.keys);
    // Each case gets its own folder and Program, so the file is read fresh at construction.
    Program p(shell, dir.path(), {});
    SettingControls f(*p.SettingForm);
    p.MainForm->show();
    f->show();
    ProcessEvents();
    const std::string shown = f.rdbAsk->isChecked()         ? "Ask"
                              : f.rdbOverWrite->isChecked() ? "Overwrite"
                              : f.rdbRename->isChecked()    ? "Rename"
                                                            : "";
    EXPECT_EQ(shown, c.shown);
    // Whatever the keys say, at most one choice may be checked.
    EXPECT_LE(int(f.rdbAsk->isChecked()) + int(f.rdbOverWrite->isChecked()) +
                  int(f.rdbRename->isChecked()),
              1);
    f.btnOK->click();
    ProcessEvents();
    std::string written;
    for (const char* key : {"Ask", "Overwrite", "Rename"})
      written += ReadIniString(dir.preferences(), "Main", key, "?");
    EXPECT_EQ(written, c.written);
    p.MainForm->hide();
  }
}

// The choices are exclusive, yet the group can be left with nothing selected.
TEST_F(SettingFormTest, OverwriteChoiceIsOneGroupThatCanHoldNoSelection) {
  app.write("Preferences.ini", "[Main]\nAsk=0\n");
  Start();
  Open();
  SettingControls f = form();
  EXPECT_EQ(Choice(), "");
  // The user picks one: the others clear, and clicking it again keeps it.
  f.rdbOverWrite->click();
  EXPECT_EQ(Choice(), "Overwrite");
  f.rdbAsk->click();
  EXPECT_EQ(Choice(), "Ask");
  f.rdbAsk->click();
  EXPECT_EQ(Choice(), "Ask");
  // Setting a choice false selects nothing else.
  f->ApplyOverwriteChoice(f.rdbAsk, false);
  EXPECT_EQ(Choice(), "");
  f->ApplyOverwriteChoice(f.rdbRename, false);
  EXPECT_EQ(Choice(), "");
  f->ApplyOverwriteChoice(f.rdbRename, true);
  EXPECT_EQ(Choice(), "Rename");
  f->ApplyOverwriteChoice(f.rdbOverWrite, false);  // not the selected one: no change
  EXPECT_EQ(Choice(), "Rename");
  // Keyboard: Space on a focused choice selects it and clears the others.
  QTest::keyClick(f.rdbAsk, Qt::Key_Space);
  EXPECT_EQ(Choice(), "Ask");
  // None selected when the dialog was shown: Cancel brings that back.
  f.btnCancel->click();
  ProcessEvents();
  EXPECT_EQ(Choice(), "");
}

// Text that is not read as a number leaves the box unticked, any value read as true comes back as
// 1, and any false value as 0.
TEST_F(SettingFormTest, AutoExitReadsWholeNumbersOnlyAndIsWrittenBackAsOneOrZero) {
  const struct {
    const char* value;
    bool ticked;
    const char* written;
  } cases[] = {{"yes", false, "0"}, {"0x1", true, "1"}, {"2", true, "1"}, {"$0", false, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TempAppDir dir;
    dir.write("Preferences.ini", std::string("[Main]\nAuto Exit=") + c.value + "\n");
    Program p(shell, dir.path(), {});
    EXPECT_EQ(SettingControls(*p.SettingForm).chkExit->isChecked(), c.ticked);
    p.MainForm->show();
    p.SettingForm->show();
    SettingControls(*p.SettingForm).btnOK->click();
    ProcessEvents();
    EXPECT_EQ(ReadIniString(dir.preferences(), "Main", "Auto Exit", "?"), c.written);
    p.MainForm->hide();
  }
}

TEST_F(SettingFormTest, AnUnwritableFileShowsTheErrorBoxAndKeepsTheDialogOpen) {
  Start();
  // A directory at the preferences path makes the write fail.
  std::filesystem::create_directory(app.preferences());  // cannot be replaced by a file
  Open();
  form().edtOutputFile->setText("/videos/new.avi");
  form().btnOK->click();
  ProcessEvents();
  ASSERT_EQ(shell.messages.size(), 1u);
  const RecordedMessage& box = shell.messages[0];
  EXPECT_EQ(box.text.toStdString(), "Unable to write to " + app.preferences() + ".");
  EXPECT_EQ(box.caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(box.icon, MsgIcon::Error);
  EXPECT_EQ(box.owner, form().form);
  EXPECT_TRUE(form()->isVisible());
  EXPECT_FALSE(main().isEnabled());
  // The main window's box took the new text before the write.
  EXPECT_EQ(ui().edtOutputFile->text(), "/videos/new.avi");
  // Cancel still works and closes.
  form().btnCancel->click();
  ProcessEvents();
  ExpectClosed();
}

TEST_F(SettingFormTest, SpeedButton1UsesTheMainSaveDialog) {
  Start();
  Open();
  form().edtOutputFile->setText("/videos/before.avi");
  // The answers are used in order: the first click is cancelled and leaves the text, and the
  // second returns a path with a space in it.
  shell.saveFileAnswers.push_back(std::nullopt);
  shell.saveFileAnswers.push_back(QString("/videos/out file.wmv"));
  form().SpeedButton1->click();
  EXPECT_EQ(form().edtOutputFile->text(), "/videos/before.avi");
  form().SpeedButton1->click();
  EXPECT_EQ(form().edtOutputFile->text(), "/videos/out file.wmv");
  ASSERT_EQ(shell.saveFileCalls.size(), 2u);
  // The dialog uses the main window's save dialog filter and default extension.
  EXPECT_EQ(shell.saveFileCalls[0].filter, main().SaveDialog1().filter);
  EXPECT_EQ(shell.saveFileCalls[0].defaultExtension, main().SaveDialog1().defaultExtension);
}

TEST_F(SettingFormTest, SpeedButton2AddsTheSeparatorOnlyWhenMissing) {
  Start();
  Open();
  // A separator is appended only when the chosen folder lacks one, so "/" and "/mnt/disk/" are
  // kept as they are.
  const std::pair<std::optional<QString>, QString> cases[] = {
      {std::nullopt, "/before/"},  // cancelled: unchanged
      {"/scratch/tmp", "/scratch/tmp/"},
      {"/", "/"},  // a root folder already ends in the separator
      {"/mnt/disk/", "/mnt/disk/"},
  };
  for (const auto& [answer, expected] : cases) {
    form().edtTempDir->setText("/before/");
    shell.browseFolderAnswers.push_back(answer);
    form().SpeedButton2->click();
    EXPECT_EQ(form().edtTempDir->text(), expected);
  }
  // One browse prompt is recorded per click, the cancelled one included.
  ASSERT_EQ(shell.browseFolderTexts.size(), std::size(cases));
  EXPECT_EQ(shell.browseFolderTexts[0], "Select the output directory.");
}

}  // namespace
}  // namespace vuvide::test
