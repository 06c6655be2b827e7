// Start-up and close of the main window on a throw-away program folder.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <filesystem>

#include "about/AboutForm.h"
#include "core/Failure.h"
#include "core/IniFile.h"
#include "platform/Guarded.h"
#include "platform/QtShell.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tests/support/GuiTest.h"
#include "widgets/PictureButton.h"

namespace vuvide::test {
namespace {

// Fixture over GuiTest with two helpers: one writes a minimal profile into the throw-away program
// folder, and one reads a key of the stored preferences back.
class StartupTest : public GuiTest {
 protected:
  // The profile holds only a [Main] section with its Type key. The tests below rely on that key
  // alone deciding the output extension the output settings form reports, so "avi" gives ".avi".
  void WriteProfile(const std::string& fileName, const std::string& type) {
    app.write("Profiles/" + fileName, "[Main]\nType=" + type + "\n");
  }
  // Reads from the [Main] section. "<missing>" comes back for an absent key, so a test can tell a
  // key that was never written from one stored empty.
  std::string Stored(const char* key) {
    return ReadIniString(app.preferences(), "Main", key, "<missing>");
  }
};

// Two profiles and no preferences file: every value must come from the defaults. The encoder and
// help paths are built from the program folder, and the title carries the default version.
TEST_F(StartupTest, WithoutPreferencesTheWindowStartsWithDefaults) {
  WriteProfile("AVI.bpf", "avi");
  WriteProfile("MP4.bpf", "mp4");
  Start();
  MainControls m = ui();
  EXPECT_EQ(m->windowTitle(), "Kestova VID Uzaru Vuvide V1.5");
  EXPECT_EQ(m.labProgramName->text(), "VID Uzaru Vuvide");
  EXPECT_EQ(m->AppDir(), app.path());
  EXPECT_EQ(m->EncoderPath(), app.path() + "asapi.dll");
  EXPECT_EQ(m->HelpFile(), app.path() + "Vantorel.chm");
  EXPECT_EQ(m.edtOutputFile->text(), "");
  // The first profile in name order is selected and loaded.
  EXPECT_EQ(m.cmbProfile->currentIndex(), 0);
  EXPECT_EQ(m.cmbProfile->currentText(), "AVI");
  // Selecting the first profile also loads it into the output settings form, which is why the
  // extension follows AVI.bpf's Type.
  EXPECT_EQ(program->OpSettingForm->OutputExtension, ".avi");
  // Setup view, welcome panel, Start shown, clock off, list bar buttons enabled.
  EXPECT_TRUE(m.panltvTask->isVisible());
  EXPECT_TRUE(m.panBottomCenter->isVisible());
  EXPECT_FALSE(m.panBottomLeft->isVisible());
  EXPECT_TRUE(m.imgStart->isVisible());
  EXPECT_FALSE(m.imgStop->isVisible());
  EXPECT_FALSE(m.timerTime->isActive());
  EXPECT_EQ(m.timerTime->interval(), 1000);
  // All four list bar buttons carry the same tag value, 9999, besides being enabled.
  for (QToolButton* b : {m.tbtnRemove, m.tbtnClear, m.tbtnUp, m.tbtnDown}) {
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->property("tag").toInt(), 9999);
  }
  EXPECT_EQ(m.ltvTask->model()->rowCount(), 0);
  // Columns as the user first sees them.
  const int widths[] = {350, 90, 80, 150};
  // Four columns, checked index by index against the widths table.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.ltvTask->columnWidth(i), widths[i]);
  EXPECT_EQ(m.ltvTask->model()->headerData(0, Qt::Horizontal).toString(), "Input File");
  EXPECT_EQ(m.ltvTask->model()->headerData(3, Qt::Horizontal).toString(), "Status");
  // Dialogs exist, hidden.
  EXPECT_FALSE(program->OpSettingForm->isVisible());
  EXPECT_FALSE(program->SettingForm->isVisible());
  EXPECT_FALSE(program->AboutForm->isVisible());
  EXPECT_EQ(program->OpSettingForm->windowTitle(), "Output Settings");
  EXPECT_EQ(program->SettingForm->windowTitle(), "Settings");
  EXPECT_EQ(program->AboutForm->windowTitle(), "About");
  EXPECT_TRUE(m->acceptDrops());
  // A drop on the output box reaches the window's drop handling too.
  EXPECT_FALSE(m.edtOutputFile->acceptDrops());
  // The desktop's notification service is left alone until a job starts.
  EXPECT_EQ(shell.notificationsPrepared, 0);
}

// The section and key names differ in case from those the close writes ("main", "PROFILE"), and
// the output file has spaces around it. The test expects names matched ignoring case and the value
// trimmed. Profile=1 picks B, the second profile in name order, so its type wmv gives ".wmv".
TEST_F(StartupTest, VersionAndStoredValuesComeFromThePreferences) {
  WriteProfile("A.bpf", "avi");
  WriteProfile("B.bpf", "wmv");
  app.write("Preferences.ini",
            "[main]\nversion=2.0 beta\nPROFILE=1\nOutput File=  /tmp/out.wmv  \n");
  Start();
  EXPECT_EQ(main().windowTitle(), "Kestova VID Uzaru Vuvide V2.0 beta");
  EXPECT_EQ(main().VersionText(), "2.0 beta");
  EXPECT_EQ(ui().cmbProfile->currentText(), "B");
  EXPECT_EQ(program->OpSettingForm->OutputExtension, ".wmv");
  EXPECT_EQ(ui().edtOutputFile->text(), "/tmp/out.wmv");
}

// The shipped profiles with the factory preferences: the first is selected and loaded, so the
// output settings form holds the same profile path the window reports.
TEST_F(StartupTest, FactoryPreferencesStartWithTheFirstShippedProfile) {
  app.copyShippedProfiles();
  std::filesystem::copy_file(FactoryPreferences(), app.preferences());
  Start();
  EXPECT_EQ(main().windowTitle(), "Kestova VID Uzaru Vuvide V1.5");
  EXPECT_EQ(ui().cmbProfile->currentIndex(), 0);
  EXPECT_EQ(program->OpSettingForm->ProfileFile, main().ProfilePath());
  EXPECT_FALSE(program->OpSettingForm->OutputExtension.empty());
}

// Only names ending in .bpf, in any case, are listed, so c.txt is dropped and .hidden.bpf is
// dropped too. The shown names lose the extension and sort ignoring case, so "A" from A.BPF comes
// before "b".
TEST_F(StartupTest, ProfilesAreListedByNameIgnoringCase) {
  WriteProfile("b.bpf", "avi");
  WriteProfile("A.BPF", "mpg");
  app.write("Profiles/c.txt", "");
  app.write("Profiles/.hidden.bpf", "");
  Start();
  ASSERT_EQ(ui().cmbProfile->count(), 2);
  EXPECT_EQ(ui().cmbProfile->itemText(0), "A");
  EXPECT_EQ(ui().cmbProfile->itemText(1), "b");
  // A.BPF loads like a profile with a lower-case extension.
  EXPECT_EQ(ui().cmbProfile->currentIndex(), 0);
  // The path keeps the file's own upper-case extension.
  EXPECT_EQ(main().ProfilePath(), app.profiles() + "A.BPF");
  EXPECT_EQ(program->OpSettingForm->OutputExtension, ".mpg");
}

// With no profiles the chooser is empty at index -1, so Profile=0 points at nothing and no
// extension is loaded. The output file is still restored on its own.
TEST_F(StartupTest, EmptyProfilesFolderStillRestoresTheOutputFile) {
  app.write("Preferences.ini", "[Main]\nOutput File=/tmp/joined.avi\nProfile=0\n");
  Start();
  EXPECT_EQ(ui().cmbProfile->count(), 0);
  EXPECT_EQ(ui().cmbProfile->currentIndex(), -1);
  EXPECT_EQ(program->OpSettingForm->OutputExtension, "");
  EXPECT_EQ(ui().edtOutputFile->text(), "/tmp/joined.avi");
}

// Profile=5 with three profiles, positions 0 to 2, is out of range, so nothing is selected and no
// profile file is loaded. Closing then stores the index as it stands, -1.
TEST_F(StartupTest, StoredPositionOutOfRangeSelectsNothingAndClosingStoresMinusOne) {
  for (const char* name : {"a.bpf", "b.bpf", "c.bpf"}) WriteProfile(name, "avi");
  app.write("Preferences.ini", "[Main]\nProfile=5\n");
  Start();
  EXPECT_EQ(ui().cmbProfile->currentIndex(), -1);
  EXPECT_EQ(program->OpSettingForm->ProfileFile, "");
  // A path with a space must be stored and read back unchanged.
  ui().edtOutputFile->setText("/tmp/new name.avi");
  main().close();
  EXPECT_EQ(Stored("Profile"), "-1");
  EXPECT_EQ(Stored("Output File"), "/tmp/new name.avi");

  // The next start selects nothing, and keeps the other keys of the file.
  program.reset();
  Start();
  EXPECT_EQ(ui().cmbProfile->currentIndex(), -1);
  EXPECT_EQ(ui().edtOutputFile->text(), "/tmp/new name.avi");
}

// The file has no [Main] section but has another section. Closing adds the Main keys, writing an
// empty output file, and leaves [Default]'s Ask key readable.
TEST_F(StartupTest, ClosingStoresTheChosenProfilePosition) {
  WriteProfile("a.bpf", "avi");
  WriteProfile("b.bpf", "mp4");
  app.write("Preferences.ini", "; kept comment\n[Default]\nAsk=1\n");
  Start();
  ui().cmbProfile->setCurrentIndex(1);
  main().close();
  EXPECT_EQ(Stored("Profile"), "1");
  EXPECT_EQ(Stored("Output File"), "");
  EXPECT_EQ(ReadIniString(app.preferences(), "Default", "Ask", ""), "1");
}

// A failed write of the preferences on close is reported once in an error box, and the close still
// goes through.
TEST_F(StartupTest, UnwritablePreferencesShowTheErrorBoxAndTheWindowStillCloses) {
  // A folder in the file's place cannot be written, even by root.
  std::filesystem::create_directories(app.preferences());
  Start();
  main().close();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text,
            QString::fromStdString("Unable to write to " + app.preferences() + "."));
  EXPECT_EQ(shell.messages[0].caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Error);
  EXPECT_FALSE(main().isVisible());
}

// A failure thrown from code run through Dispatch ends in exactly one error box. The box carries
// the program's caption, and the text gains a trailing full stop. The window stays open.
TEST_F(StartupTest, FailuresInHandlersReachTheErrorBoxOnce) {
  Start();
  Dispatch([] { throw Failure("'abc' is not a valid floating point value"); });
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "'abc' is not a valid floating point value.");
  EXPECT_EQ(shell.messages[0].caption, "Kestova VID Uzaru Vuvide");
  EXPECT_TRUE(main().isVisible());
}

// The open dialog takes many files that must exist, with the first filter selected and no default
// extension. The save dialog defaults to avi, and its filter is written as description|pattern
// pairs ending with All Files.
TEST_F(StartupTest, FileDialogsAreSetUp) {
  Start();
  EXPECT_TRUE(main().OpenDialog1().multiSelect);
  EXPECT_TRUE(main().OpenDialog1().mustExist);
  EXPECT_EQ(main().OpenDialog1().selectedFilter, 0);
  EXPECT_TRUE(main().OpenDialog1().defaultExtension.isEmpty());
  EXPECT_TRUE(main().OpenDialog1().filter.startsWith("All Support Files(*.avi;"));
  EXPECT_EQ(main().SaveDialog1().defaultExtension, "avi");
  EXPECT_TRUE(main().SaveDialog1().filter.endsWith("MKV Files (*.mkv)|*.mkv|All Files (*.*)|*.*"));
}

// SetUpSaveDialog copies the save settings into a real QFileDialog. The overwrite question is
// switched off there so that Start can ask it instead.
TEST_F(StartupTest, TheSaveDialogLeavesTheQuestionAboutAnExistingFileToStart) {
  Start();
  QFileDialog dialog(&main());
  SetUpSaveDialog(dialog, main().SaveDialog1());
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.defaultSuffix(), "avi");
  EXPECT_FALSE(dialog.isVisible());
}

// Each opener is clicked in turn. The dialog must be window-modal with the main window as
// transient parent, and it must be centred on the window after the window was moved.
TEST_F(StartupTest, EveryDialogBelongsToTheMainWindowAndStaysCentredAboveIt) {
  Start();
  // An odd position keeps the centring check from passing by a dialog sitting at the screen's own
  // centre.
  main().move(137, 91);
  ProcessEvents();
  const struct {
    QAbstractButton* opener;
    QWidget* dialog;
  } dialogs[] = {{ui().tbtnSetting, program->SettingForm.get()},
                 {ui().bbtnSetting, program->OpSettingForm.get()},
                 {ui().tbtnAbout, program->AboutForm.get()}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.dialog->objectName().toStdString());
    // The control that had the focus gets it back when the dialog closes.
    d.opener->setFocus();
    d.opener->click();
    ProcessEvents();
    ASSERT_TRUE(d.dialog->isVisible());
    EXPECT_EQ(d.dialog->windowModality(), Qt::WindowModal);
    ASSERT_NE(d.dialog->windowHandle(), nullptr);
    EXPECT_EQ(d.dialog->windowHandle()->transientParent(), main().windowHandle());
    // While a window-modal dialog is open the main window reports itself disabled. It is enabled
    // again once the dialog closes.
    EXPECT_FALSE(main().isEnabled());
    // Centres are compared as real numbers. The tolerance of 1 allows for whole-pixel placement: a
    // width difference of 401 leaves the centres half a pixel apart.
    const QPointF offset =
        QRectF(d.dialog->frameGeometry()).center() - QRectF(main().frameGeometry()).center();
    EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 1) << offset.y();
    d.dialog->close();
    ProcessEvents();
    EXPECT_TRUE(main().isEnabled());
    EXPECT_EQ(main().focusWidget(), d.opener);
  }
}

TEST_F(StartupTest, EveryControlAUserCanReachIsNamedAndPlaysItsRole) {
  Start();
  const auto name = [](QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
  };
  const auto role = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); };
  // The whole accessibility tree of each window, as a screen reader walks it: the
  // window says what it is, and nothing that takes the focus is without a name.
  int checked = 0;
  const struct {
    QWidget* window;
    QAccessible::Role role;
  } windows[] = {{&main(), QAccessible::Window},
                 {program->OpSettingForm.get(), QAccessible::Dialog},
                 {program->SettingForm.get(), QAccessible::Dialog},
                 {program->AboutForm.get(), QAccessible::Dialog}};
  for (const auto& window : windows) {
    SCOPED_TRACE(window.window->objectName().toStdString());
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), window.role);
    EXPECT_FALSE(root->text(QAccessible::Name).isEmpty());
    // Depth-first walk with an explicit stack. A child that comes back null is skipped, and only
    // focusable nodes are counted and checked for a name.
    std::vector<QAccessibleInterface*> todo{root};
    while (!todo.empty()) {
      QAccessibleInterface* node = todo.back();
      todo.pop_back();
      for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i)) todo.push_back(child);
      if (!node->state().focusable) continue;
      QObject* object = node->object();
      EXPECT_FALSE(node->text(QAccessible::Name).isEmpty())
          << (object ? object->objectName().toStdString() : "?") << " role " << node->role();
      ++checked;
    }
  }
  // The lower bound proves the walk reached the controls. A tree that came back nearly empty would
  // otherwise pass every name check.
  EXPECT_GT(checked, 40);
  EXPECT_EQ(name(ui().imgStart), "Start");
  EXPECT_EQ(name(ui().imgStop), "Stop");
  EXPECT_EQ(name(ui().ltvTask), "Task List");
  // Labels that show the job's figures are read as they stand.
  ui().labElapsed->setText("00:01:02");
  EXPECT_EQ(name(ui().labElapsed), "00:01:02");
  ui().labCurProgress->setText("42%");
  EXPECT_EQ(name(ui().labCurProgress), "42%");
  // Each editable chooser's field carries the chooser's name.
  for (QComboBox* chooser : program->OpSettingForm->findChildren<QComboBox*>()) {
    if (chooser->isEditable()) {
      EXPECT_EQ(name(chooser->lineEdit()), chooser->accessibleName())
          << chooser->objectName().toStdString();
    }
  }
  // Start and Stop are buttons, the About box's links are links, and both can be pressed.
  for (QWidget* button :
       {static_cast<QWidget*>(ui().imgStart), static_cast<QWidget*>(ui().imgStop)}) {
    EXPECT_EQ(role(button), QAccessible::Button);
    QAccessibleActionInterface* press =
        QAccessible::queryAccessibleInterface(button)->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }
  AboutControls about(*program->AboutForm);
  // Two About labels must not share one name.
  EXPECT_NE(name(about.labMore), name(about.Label7));
  for (LinkLabel* link :
       {about.labWebsite, about.labMore, about.Label8, about.Label9, about.Label10}) {
    EXPECT_EQ(role(link), QAccessible::Link) << link->objectName().toStdString();
    EXPECT_FALSE(name(link).isEmpty());
  }
  QAccessibleActionInterface* follow =
      QAccessible::queryAccessibleInterface(about.Label8)->actionInterface();
  ASSERT_NE(follow, nullptr);
  // Pressing the link through its accessible action must ask the shell to open a page exactly
  // once. That page is the first other product's page from the window's Info.
  follow->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0].toStdString(), main().Info().otherProducts[0].page);
  // Pictures that only decorate say nothing.
  for (QWidget* picture :
       {Control<QWidget>(main(), "Image9"), Control<QWidget>(main(), "imgBottomBack"),
        Control<QWidget>(main(), "Image12"), Control<QWidget>(main(), "Image13"),
        static_cast<QWidget*>(about.Image1), Control<QWidget>(*program->SettingForm, "Bevel2")})
    EXPECT_TRUE(name(picture).isEmpty()) << picture->objectName().toStdString();
}

TEST_F(StartupTest, AProfileThatIsNoProfileIsToldAndTheWindowStillShows) {
  // A count without end, and a file of binary junk: each is a message, never a hang.
  app.write("Profiles/A Endless.bpf", "[Main]\nType=avi\n[Video Codec]\nItems=2147483647\n");
  // The length 12 is passed explicitly because the bytes include zeros. Built from the pointer
  // alone, the string would stop at the first zero.
  app.write("Profiles/B Junk.bpf", std::string("\x7f"
                                               "ELF\0\0\x01[Main]",
                                               12));
  Start();
  EXPECT_TRUE(main().isVisible());
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Error);
  // Only one message comes at start: A Endless.bpf, first in name order, is the only one loaded
  // then, and its message names the failing section.
  EXPECT_TRUE(shell.messages[0].text.contains("A Endless.bpf cannot be loaded"));
  EXPECT_TRUE(shell.messages[0].text.contains("Video Codec"));
  EXPECT_EQ(program->OpSettingForm->ProfileFile, "");

  // The index is set and activated is emitted, as a user's pick does. This attempts loading the
  // junk profile, and the attempt must end in a second message with no extension loaded.
  ui().cmbProfile->setCurrentIndex(1);
  Dispatch([this] { emit ui().cmbProfile->activated(1); });
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_TRUE(
      shell.messages[1].text.contains("B Junk.bpf cannot be loaded: it is not a text file"));
  EXPECT_EQ(program->OpSettingForm->OutputExtension, "");
}

// A handler wired with GuardedConnect throws when the button is clicked. The failure must stop
// inside the slot and show in one error box owned by the window given as context.
TEST_F(StartupTest, AGuardedHandlerEndsInTheErrorBoxAndNothingCrossesTheSignal) {
  Start();
  QPushButton button;
  int ran = 0;
  GuardedConnect(&button, &QPushButton::clicked, &main(), shell, [&] {
    ++ran;
    throw Failure("Unable to write to /nowhere/Preferences.ini");
  });
  button.click();  // returns normally: the failure stayed in the slot
  EXPECT_EQ(ran, 1);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Unable to write to /nowhere/Preferences.ini.");
  EXPECT_EQ(shell.messages[0].caption, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(shell.messages[0].icon, MsgIcon::Error);
  // The box's owner is the context object passed to GuardedConnect, not the button that emitted
  // the signal.
  EXPECT_EQ(shell.messages[0].owner, &main());
}

}  // namespace
}  // namespace vuvide::test
