// The main window's picture buttons (Start, Stop), the output-file buttons, Help, and
// the skin's look of the flat buttons.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Shortcuts.h"
#include "core/IniFile.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ReadFile.h"
#include "widgets/ElidingLabel.h"
#include "widgets/PictureButton.h"
#include "widgets/Skin.h"

namespace vuvide::test {
namespace {

// The three kinds of mouse event Send can make.
enum class Mouse { Move, Down, Up };

// Every event lands at (10,10) inside the target, with the global point mapped from it. Move
// carries no button, Down holds the pressed one, and Up holds none. sendEvent delivers
// synchronously, so the widget's look is already updated when Send returns.
void Send(QWidget* target, Mouse kind, Qt::MouseButton pressed = Qt::LeftButton) {
  const QPointF inside(10, 10);
  const QPointF global = target->mapToGlobal(inside);
  const auto type = kind == Mouse::Move   ? QEvent::MouseMove
                    : kind == Mouse::Down ? QEvent::MouseButtonPress
                                          : QEvent::MouseButtonRelease;
  const Qt::MouseButton button = kind == Mouse::Move ? Qt::NoButton : pressed;
  const Qt::MouseButtons held = kind == Mouse::Up ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, inside, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Average lightness (0 black to 255 white) of what a widget shows along a line two
// pixels below its top edge, clear of its caption and glyph.
int BackgroundLightness(QWidget* widget) {
  // The window is grabbed over the widget's area rather than the widget alone, so whatever shows
  // through a flat button's background appears in the image.
  const QImage image = widget->window()
                           ->grab(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()))
                           .toImage();
  int sum = 0, count = 0;
  // Only the middle half of row 2 is averaged: for a width of 40 this is x = 10 to 29, 20 samples.
  for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x, ++count)
    sum += QColor(image.pixel(x, 2)).lightness();
  return sum / count;
}

// Shared fixture for the picture-button tests; ExpectLook checks state and picture together.
class ButtonsTest : public GuiTest {
 protected:
  // The button's state and the picture it shows always go together.
  void ExpectLook(PictureButton* button, const std::array<QPixmap, 3>& pictures, int state) {
    // The tag holds the look's state: 0 normal, 1 hover, 2 pressed, as the steps below trace.
    // Equal cacheKeys mean the very pixmap of that state is shown.
    EXPECT_EQ(button->tag(), state) << button->objectName().toStdString();
    EXPECT_EQ(button->pixmap().cacheKey(), pictures[static_cast<size_t>(state)].cacheKey())
        << button->objectName().toStdString() << " shows another picture than state " << state;
  }
};

// Start and Stop each have three pictures of 133 x 65 logical size. Normal and hover must differ,
// or comparing cache keys could not tell the states apart. At first, Start is shown and Stop is
// hidden.
TEST_F(ButtonsTest, PicturesOfStartAndStopAreLoaded) {
  Start();
  for (const auto* list : {&main().StartPictures(), &main().StopPictures()})
    for (const QPixmap& picture : *list) {
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(133, 65));
    }
  EXPECT_NE(main().StartPictures()[0].cacheKey(), main().StartPictures()[1].cacheKey());
  ExpectLook(ui().imgStart, main().StartPictures(), 0);
  ExpectLook(ui().imgStop, main().StopPictures(), 0);
  EXPECT_TRUE(ui().imgStart->isVisible());
  EXPECT_FALSE(ui().imgStop->isVisible());
}

TEST_F(ButtonsTest, StartPictureFollowsTheMouse) {
  Start();
  PictureButton* start = ui().imgStart;
  struct Step {
    const char* what;
    QWidget* target;
    Mouse kind;
    int state;
  };
  // The steps run in order, and each starts from the state the previous one left. Moving over
  // Image9 resets Start to 0 even from pressed, and an Up with no press before it changes nothing.
  const std::vector<Step> steps{
      {"move over Start", start, Mouse::Move, 1},
      {"move again keeps hover", start, Mouse::Move, 1},
      {"button down", start, Mouse::Down, 2},
      {"move while pressed keeps pressed", start, Mouse::Move, 2},
      {"button up", start, Mouse::Up, 1},
      {"move over the logo background", ui().Image9, Mouse::Move, 0},
      {"up without a press changes nothing", start, Mouse::Up, 0},
      {"down from normal", start, Mouse::Down, 2},
      {"logo background resets a pressed button too", ui().Image9, Mouse::Move, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Send(step.target, step.kind);
    ExpectLook(start, main().StartPictures(), step.state);
  }
}

// clicked is raised while the button still shows pressed (2); only afterwards does it take the
// hover look (1).
TEST_F(ButtonsTest, ClickIsRaisedOnMouseUpBeforeTheHoverLook) {
  Start();
  PictureButton* start = ui().imgStart;
  std::vector<int> stateAtClick;
  QObject::connect(start, &PictureButton::clicked, [&] { stateAtClick.push_back(start->tag()); });
  Send(start, Mouse::Move);
  Send(start, Mouse::Down);
  EXPECT_TRUE(stateAtClick.empty()) << "the click waits for the button to come up";
  Send(start, Mouse::Up);
  EXPECT_EQ(stateAtClick, std::vector<int>{2});
  ExpectLook(start, main().StartPictures(), 1);
}

// A right press still gives the pressed look and then hover on release, but it emits no click and
// shows no message.
TEST_F(ButtonsTest, AnyMouseButtonPressesThePictureButOnlyTheLeftOneClicks) {
  Start();
  PictureButton* start = ui().imgStart;
  int clicks = 0;
  QObject::connect(start, &PictureButton::clicked, [&] { ++clicks; });
  Send(start, Mouse::Down, Qt::RightButton);
  ExpectLook(start, main().StartPictures(), 2);
  Send(start, Mouse::Up, Qt::RightButton);
  ExpectLook(start, main().StartPictures(), 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(shell.messages.empty());
}

// Stop is hovered, then hidden. Moving over Image9 resets the visible Start, while the hidden Stop
// keeps hover (1) through being shown again, until the next move over Image9.
TEST_F(ButtonsTest, HiddenButtonKeepsItsLookUntilShownAgain) {
  Start();
  PictureButton* stop = ui().imgStop;
  stop->show();
  Send(stop, Mouse::Move);
  Send(ui().imgStart, Mouse::Move);
  stop->hide();
  Send(ui().Image9, Mouse::Move);
  ExpectLook(ui().imgStart, main().StartPictures(), 0);
  ExpectLook(stop, main().StopPictures(), 1);
  stop->show();
  ExpectLook(stop, main().StopPictures(), 1);
  Send(ui().Image9, Mouse::Move);
  ExpectLook(stop, main().StopPictures(), 0);
}

TEST_F(ButtonsTest, OpenPlaysTheFileElseOpensItsFolderElseNothing) {
  const std::string file = app.write("out/joined.avi", "data");
  const std::string folder = app.path() + "out";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> opened;
  };
  // Existing file: the file is opened. Missing file in an existing folder: the folder is opened.
  // Neither, or an empty box: nothing is opened. No case may show a message.
  const std::vector<Case> cases{
      {"existing file", file, {file}},
      {"missing file in an existing folder", folder + "/missing.avi", {folder}},
      {"neither file nor folder", app.path() + "nowhere/missing.avi", {}},
      {"empty box", "", {}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so the size counts only this click.
    shell.opened.clear();
    ui().edtOutputFile->setText(QString::fromStdString(c.text));
    ui().bbtnOpen->click();
    ASSERT_EQ(shell.opened.size(), c.opened.size());
    for (size_t i = 0; i < c.opened.size(); ++i)
      EXPECT_EQ(QDir::cleanPath(shell.opened[i]).toStdString(), c.opened[i]);
    EXPECT_TRUE(shell.messages.empty());
  }
}

TEST_F(ButtonsTest, BrowserPutsTheChosenNameOrKeepsTheText) {
  Start();
  ui().edtOutputFile->setText("/videos/old.avi");
  // The answers are consumed in order: the first click gets a cancel (nullopt), the second gets a
  // chosen name.
  shell.saveFileAnswers = {std::nullopt, QString("/videos/new.mpg")};
  ui().bbtnBrowser->click();
  EXPECT_EQ(ui().edtOutputFile->text(), "/videos/old.avi") << "cancelled";
  ui().bbtnBrowser->click();
  EXPECT_EQ(ui().edtOutputFile->text(), "/videos/new.mpg") << "confirmed";
  // Each call records its default extension "avi" and the same filter as SaveDialog1.
  ASSERT_EQ(shell.saveFileCalls.size(), 2u);
  EXPECT_EQ(shell.saveFileCalls[0].defaultExtension, "avi");
  EXPECT_EQ(shell.saveFileCalls[0].filter, main().SaveDialog1().filter);
}

TEST_F(ButtonsTest, HelpOpensTheHelpFileBesideTheProgram) {
  Start();
  ui().tbtnHelp->click();
  ASSERT_EQ(shell.opened.size(), 1u);
  // The help path is the program's folder plus Vantorel.chm.
  EXPECT_EQ(shell.opened[0].toStdString(), app.path() + "Vantorel.chm");
  EXPECT_TRUE(shell.messages.empty());

  // A desktop with no program for it: Help says where the help is.
  shell.shellOpenAnswers = {false};
  ui().tbtnHelp->click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Help");
  EXPECT_EQ(shell.messages[0].owner, &main());
  // The failing open brings exactly one message, captioned "Help" and owned by the main window,
  // that names the file's full path.
  EXPECT_TRUE(shell.messages[0].text.contains(QString::fromStdString(app.path() + "Vantorel.chm")));
}

TEST_F(ButtonsTest, EveryKeyClicksItsButtonUnlessItIsDisabledAndIsNamedInTooltipAndHelp) {
  Start();
  const std::string help = ReadFile(std::string(std::getenv("VUVIDE_SOURCE_DIR")) +
                                    "/resources/help/keyboard-mouse.html");
  // For each listed key, the tooltip must end with " (shown)" and the help page must contain the
  // shown form inside a key span. Then the button is enabled and every sequence is pressed, giving
  // one click each; disabled, the first key gives none. The button's enabled state is restored and
  // the counter disconnected, so the next key starts clean.
  for (const WindowKey& key : WindowKeys()) {
    SCOPED_TRACE(key.control);
    auto* button = Control<QAbstractButton>(main(), key.control);
    EXPECT_TRUE(button->toolTip().endsWith(" (" + key.shown + ")"))
        << button->toolTip().toStdString();
    EXPECT_NE(help.find("<span class=\"key\">" + key.shown.toStdString() + "</span>"),
              std::string::npos);
    if (key.keys.isEmpty()) continue;  // the list's own key: its tests are the list's
    if (key.control == std::string("imgStop")) continue;  // Esc asks first: the job's tests
    int clicks = 0;
    const auto counting = QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    const bool wasEnabled = button->isEnabled();
    const auto press = [&](const QKeySequence& keys) {
      // Only the first chord of a sequence is sent, so each sequence here is taken to be a single
      // key combination.
      QTest::keyClick(&main(), keys[0].key(), keys[0].keyboardModifiers());
    };
    button->setEnabled(true);
    for (const QKeySequence& keys : key.keys) press(keys);
    EXPECT_EQ(clicks, key.keys.size());
    button->setEnabled(false);
    press(key.keys.front());
    EXPECT_EQ(clicks, key.keys.size()) << "a disabled button's key does nothing";
    button->setEnabled(wasEnabled);
    QObject::disconnect(counting);
  }
  // What the keys did through their buttons: help, the two add dialogs, Start's check.
  EXPECT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.openFilesCalls.size(), 1u);
  EXPECT_EQ(shell.browseFolderTexts.size(), 1u);
  ASSERT_EQ(shell.messages.size(), 2u);  // Ctrl+Return and Ctrl+Enter
  EXPECT_EQ(shell.messages[0].caption, "Add More Videos");
}

// Nothing is remembered at first, so the start path is empty. Once a file is chosen in trip, later
// add-file and add-folder dialogs open there.
TEST_F(ButtonsTest, DialogsOpenWhereTheUserLastWas) {
  app.write("Videos/trip/a.txt", "x");
  const QString trip = QString::fromStdString(app.path() + "Videos/trip");
  Start();
  // Nothing remembered yet: the dialogs choose for themselves.
  ui().tbtnAddFile->click();
  EXPECT_TRUE(shell.openFilesCalls.back().startPath.isEmpty());
  shell.openFilesAnswers.push_back({trip + "/a.txt"});
  ui().tbtnAddFile->click();
  ui().tbtnAddFile->click();
  EXPECT_EQ(shell.openFilesCalls.back().startPath, trip);
  ui().tbtnAddDir->click();
  EXPECT_EQ(shell.browseFolderStarts.back(), trip);
  EXPECT_EQ(shell.openFilesCalls.back().filter, main().OpenDialog1().filter);

  // Browser: the output's folder with its name; a name without a folder goes to the
  // folder last used.
  ui().edtOutputFile->setText(QString::fromStdString(app.path() + "holiday.avi"));
  // A full output path is passed as is; a bare name is joined to the last folder, giving
  // trip/holiday.avi.
  ui().bbtnBrowser->click();
  EXPECT_EQ(shell.saveFileCalls.back().startPath,
            QString::fromStdString(app.path() + "holiday.avi"));
  ui().edtOutputFile->setText("holiday.avi");
  ui().bbtnBrowser->click();
  EXPECT_EQ(shell.saveFileCalls.back().startPath, trip + "/holiday.avi");

  // The folder is kept in "Last Folder" of "Main"; one that went away gives its parent.
  main().close();
  EXPECT_EQ(ReadIniString(app.preferences(), "Main", "Last Folder", ""), trip.toStdString());
  std::filesystem::remove_all(trip.toStdString());
  // Destroying the running program lets Start build a new one that reads the saved preferences;
  // with trip removed, its parent Videos is offered.
  program.reset();
  Start();
  ui().tbtnAddFile->click();
  EXPECT_EQ(shell.openFilesCalls.back().startPath, QString::fromStdString(app.path() + "Videos"));
}

TEST_F(ButtonsTest, FlatButtonsAreLeftOutOfTheSkin) {
  Start();
  ASSERT_EQ(qApp->styleSheet(), SkinStyleSheet());
  // Toolbar buttons stay flat, so the navy toolbar shows through; the skin's push
  // buttons are light.
  for (QToolButton* flat : {ui().tbtnAddFile, ui().tbtnAbout, ui().tbtnHelp}) {
    // Flat toolbar buttons carry kUnskinnedTag. Their background must stay dark (under 150) while
    // keeping their icon, and the skinned Open button must be light (over 200).
    EXPECT_EQ(flat->property("tag").toInt(), kUnskinnedTag);
    EXPECT_LT(BackgroundLightness(flat), 150) << flat->objectName().toStdString();
    EXPECT_FALSE(flat->icon().isNull()) << flat->objectName().toStdString();
  }
  EXPECT_GT(BackgroundLightness(ui().bbtnOpen), 200);
}

TEST_F(ButtonsTest, JobViewFirstLineFitsItsPanelWithoutOverlaps) {
  Start();
  QWidget* panel = ui().panBottomLeft;
  // The labels are listed left to right. Each must lie inside the panel and start after the
  // previous one's right edge. Every label except the file name must be wide enough for its whole
  // text.
  const std::vector<QLabel*> line{ui().labProcessTitle,
                                  ui().labConvertingFile,
                                  panel->findChild<QLabel*>("labElapsedCaption"),
                                  ui().labElapsed,
                                  panel->findChild<QLabel*>("labRemainingCaption"),
                                  ui().labRemaining};
  for (size_t i = 0; i < line.size(); ++i) {
    ASSERT_NE(line[i], nullptr);
    SCOPED_TRACE(line[i]->objectName().toStdString());
    EXPECT_GE(line[i]->x(), 0);
    EXPECT_LE(line[i]->geometry().right(), panel->width() - 1);
    if (i > 0) {
      EXPECT_GT(line[i]->x(), line[i - 1]->geometry().right());
    }
    if (line[i] != ui().labConvertingFile) {
      EXPECT_GE(line[i]->width(), line[i]->fontMetrics().horizontalAdvance(line[i]->text()));
    }
  }
  // A file name longer than its room keeps its start and its extension in sight.
  auto* file = dynamic_cast<ElidingLabel*>(ui().labConvertingFile);
  ASSERT_NE(file, nullptr);
  file->setText("a holiday by the sea with the whole family, summer 2026, part one.mp4");
  const QString shown = file->shownText();
  EXPECT_LE(file->fontMetrics().horizontalAdvance(shown), file->contentsRect().width());
  EXPECT_TRUE(shown.startsWith("a hol")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(".mp4")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

}  // namespace
}  // namespace vuvide::test
