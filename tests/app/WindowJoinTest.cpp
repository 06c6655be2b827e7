// A user's join through the main window with the profiles of today's codecs: three clips
// of different shapes added with Add Files, the profile picked in the chooser, the output
// file typed, Start pressed, and the real encoder program running the job. Each output is
// judged as a viewer would (clean decode, size, length, lip-sync, upright and round
// pictures) and played in a real web browser.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Browser.h"
#include "tests/support/Clips.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ReadFile.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

const ClipKind& Kind(const std::string& name) {
  return *std::find_if(ClipKinds().begin(), ClipKinds().end(),
                       [&](const ClipKind& kind) { return kind.name == name; });
}

class WindowJoinTest : public GuiTest {
 protected:
  void AddWithAddFiles(const std::string& file) {
    shell.openFilesAnswers.push_back({QString::fromStdString(file)});
    Dispatch([this] { ui().tbtnAddFile->click(); });
  }
  void ChooseProfile(const QString& name) {
    QComboBox* chooser = ui().cmbProfile;
    const int index = chooser->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    chooser->setCurrentIndex(index);
    Dispatch([&] { emit chooser->activated(index); });
  }
  void TypeOutputFile(const std::string& path) {
    ui().edtOutputFile->selectAll();
    QTest::keyClicks(ui().edtOutputFile, QString::fromStdString(path));
  }
};

TEST_F(WindowJoinTest, ThreeShapesJoinIntoFilesThatABrowserShows) {
  app.copyShippedProfiles();
  app.linkEncoder();
  const std::string clips = app.path() + "clips/";
  fs::create_directories(clips);
  // A phone clip held upright (a rotation tag turns it), 16:9 from wide pixels, plain 4:3.
  const std::vector<const ClipKind*> kinds = {&PhonePortraitKind(), &Kind("non-square pixels"),
                                              &Kind("plain")};
  std::vector<std::string> inputs;
  std::vector<double> starts;  // where each clip begins in the output
  double length = 0;
  for (const ClipKind* kind : kinds) {
    inputs.push_back(MakeKindClip(clips, *kind, kind == kinds.front() ? 2 : 1));
    starts.push_back(length);
    length += PictureLength(inputs.back());
  }

  Start();
  for (const std::string& input : inputs) AddWithAddFiles(input);
  ASSERT_EQ(main().Tasks().Count(), 3);
  for (int row = 0; row < 3; ++row) {
    ltvItemData record;
    main().Tasks().ReadRow(row, kPartCaption, record);
    EXPECT_EQ(record.Path, inputs[static_cast<size_t>(row)]);
  }

  struct Case {
    const char* profile;
    const char* extension;
  };
  for (const Case& c : {Case{"MP4 - H.264 + AAC", ".mp4"}, Case{"WebM - VP9 + Opus", ".webm"}}) {
    SCOPED_TRACE(c.profile);
    ChooseProfile(c.profile);
    // "Same as the first input", as the profile comes: the portrait phone clip's shown size.
    EXPECT_EQ(program->OpSettingForm->Selection()[Setting::VideoSize].text,
              "Same as the first input");
    const std::string work = app.path() + (c.extension + 1) + "/";
    fs::create_directories(work);
    TypeOutputFile(work + "joined");
    shell.messages.clear();
    Dispatch([this] { QTest::mouseClick(ui().imgStart, Qt::LeftButton); });
    ASSERT_FALSE(shell.messages.empty());
    EXPECT_EQ(shell.messages.size(), 1u);
    ASSERT_EQ(shell.messages.back().text.toStdString(), "The joining is completed successfully.");
    const std::string output = work + "joined" + c.extension;
    EXPECT_EQ(ui().edtOutputFile->text().toStdString(), output);
    // The conversion encoded the pictures for the output, and the join copied them.
    EXPECT_NE(ReadFile(job().LogPath()).find("pictures encoded in the conversion, copied"),
              std::string::npos);

    std::vector<double> moments;  // half a second into each clip, before its flash
    for (double start : starts) moments.push_back(start + 0.5);
    const OutputAnalysis seen = Analyse(output, moments);
    EXPECT_EQ(seen.decodeErrors, "");
    EXPECT_EQ(seen.probe.width, 480);
    EXPECT_EQ(seen.probe.height, 640);
    EXPECT_NEAR(seen.probe.duration, length, 0.15);
    // Each clip's flash where it belongs, and its beep with it.
    ASSERT_EQ(seen.flashes.size(), 3u);
    ASSERT_EQ(seen.beeps.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(kinds[i]->name);
      EXPECT_NEAR(seen.flashes[i], starts[i] + kinds[i]->flashAt, 0.1);
      EXPECT_NEAR(seen.beeps[i], seen.flashes[i], 0.04);
      // Upright, round, and fitted in with its own shape.
      const PictureCheck picture = seen.Picture(i);
      EXPECT_TRUE(picture.markTopLeft);
      EXPECT_NEAR(picture.circleShape, 1.0, 0.05);
      ASSERT_GT(picture.contentHeight, 0);
      EXPECT_NEAR(static_cast<double>(picture.contentWidth) / picture.contentHeight,
                  kinds[i]->shape, 0.03);
    }

    EXPECT_TRUE(BrowserShowsPicture(output, work, 480, 640));
  }
}

}  // namespace
}  // namespace vuvide::test
