// The artwork compiled into the program, and the help file built beside it.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <algorithm>
#include <string>

#include "tests/support/GuiTest.h"
#include "widgets/Skin.h"

namespace vuvide::test {
namespace {

// Returns true at the first pixel with any opacity, scanning row by row; an image with no pixels,
// or one that is fully transparent, gives false, which is how a picture that renders to nothing is
// caught.
bool HasVisiblePixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

// Each name a window loads must be among ArtworkNames(); a missing one fails on its own, with its
// name in the message, so one gap does not hide others.
TEST(ResourcesTest, EveryPictureTheWindowsUseIsThere) {
  const QStringList names = ArtworkNames();
  for (const char* name : {"toolbar-back",  "add-files",    "add-dir",
                           "settings",      "about",        "help",
                           "delete",        "clear",        "up",
                           "down",          "border-left",  "border-right",
                           "bottom-setup",  "bottom-job",   "bottom-stretch",
                           "logo-back",     "start-normal", "start-hover",
                           "start-pressed", "stop-normal",  "stop-hover",
                           "stop-pressed",  "welcome-back", "welcome-picture",
                           "about-back",    "save",         "folder-open",
                           "vuvide",        "combo-arrow",  "combo-arrow-disabled"})
    EXPECT_TRUE(names.contains(name)) << name;
}

// ASSERT inside the loop ends the whole test at the first broken picture, and SCOPED_TRACE names
// it. At ratio 2 the pixel size doubles while the logical size stays put: a 133 x 65 default gives
// 266 x 130 pixels and still 133 x 65 device-independent.
TEST(ResourcesTest, EverySvgLoadsAndRendersAtOneAndTwoTimes) {
  const QStringList names = ArtworkNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QSvgRenderer renderer(ArtworkPath(name));
    ASSERT_TRUE(renderer.isValid());
    ASSERT_FALSE(renderer.defaultSize().isEmpty());
    for (const qreal ratio : {1.0, 2.0}) {
      const QPixmap picture = RenderArtwork(name, renderer.defaultSize(), ratio);
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.size(), renderer.defaultSize() * ratio);
      EXPECT_EQ(picture.deviceIndependentSize().toSize(), renderer.defaultSize());
      EXPECT_TRUE(HasVisiblePixels(picture.toImage()));
    }
  }
}

// Three points are sampled, not every pixel: for a 100 x 40 picture they are (0,0), (99,39) and
// (50,20), and each must be fully opaque (alpha 255).
TEST(ResourcesTest, OpaquePicturesCoverTheirWholeArea) {
  // Backgrounds lie under other controls and must hide what is behind them.
  for (const char* name : {"welcome-back", "about-back", "toolbar-back", "logo-back"}) {
    SCOPED_TRACE(name);
    const QSize size = QSvgRenderer(ArtworkPath(name)).defaultSize();
    const QImage image = RenderArtwork(name, size, 1.0).toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                                QPoint(size.width() / 2, size.height() / 2)})
      EXPECT_EQ(qAlpha(image.pixel(corner)), 255);
  }
}

// Most opaque pixel of an icon drawn at 24 x 24.
int MaxAlpha(const QIcon& icon, QIcon::Mode mode) {
  // Ratio 1.0 makes the pixmap exactly 24 x 24 pixels, so the scan covers only the icon itself; a
  // fully transparent icon gives 0.
  const QImage image = icon.pixmap(QSize(24, 24), 1.0, mode).toImage();
  int most = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
  return most;
}

// Normal must reach full opacity, while Disabled must lie between 1 and 127: faded, yet still
// there.
TEST(ResourcesTest, GlyphsFadeWhenDisabled) {
  const QIcon glyph = ArtworkIcon("about");
  EXPECT_EQ(MaxAlpha(glyph, QIcon::Normal), 255);
  EXPECT_LT(MaxAlpha(glyph, QIcon::Disabled), 128);
  EXPECT_GT(MaxAlpha(glyph, QIcon::Disabled), 0);
}

// A null QIcon has a cacheKey of 0, so each sign must be a real icon.
TEST(ResourcesTest, MessageBoxesShowTheProgramsSignsAndPlainButtons) {
  QStyle* style = QApplication::style();
  for (const auto sign : {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                          QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical})
    EXPECT_EQ(style->standardIcon(sign).cacheKey() == 0, false);
  // Pixel (16, 28) of the 32 x 32 picture lies below its centre; blue must exceed red by more than
  // 60 there.
  const QImage information =
      style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32).toImage();
  // The information sign is the program's blue disc.
  const QColor centre = information.pixelColor(16, 28);
  EXPECT_GT(centre.blue(), centre.red() + 60);
  // A hint of 0 means the dialog button boxes show text without icons.
  EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
}

// An unknown name yields a null pixmap instead of failing, so callers can test isNull.
TEST(ResourcesTest, AnUnknownPictureRendersNothing) {
  EXPECT_TRUE(RenderArtwork("no-such-picture", QSize(10, 10), 1.0).isNull());
}

#ifdef VUVIDE_HELP_BUILT
TEST(ResourcesTest, HelpFileIsACompiledHtmlHelpFileWithEveryPage) {
  QFile help(QString::fromStdString(BuiltAppDir() + "/Vantorel.chm"));
  ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << help.fileName().toStdString();
  const QByteArray content = help.readAll();
  // At least five bytes are required so that left(4) surely holds four.
  ASSERT_GT(content.size(), 4);
  // The file must begin with the four bytes "ITSF", the signature the test takes as a compiled
  // HTML help file.
  EXPECT_EQ(content.left(4), "ITSF");
  // Each page's path only has to occur somewhere in the raw bytes.
  for (const char* page : {"/index.html", "/getting-started.html", "/task-list.html",
                           "/profiles.html", "/settings.html", "/running-a-job.html",
                           "/troubleshooting.html", "/keyboard-mouse.html", "/style.css"})
    EXPECT_TRUE(content.contains(page)) << page;
}
#else
// Without the build flag, the test of the same name is skipped rather than left out, so the report
// says why.
TEST(ResourcesTest, HelpFileIsACompiledHtmlHelpFileWithEveryPage) {
  GTEST_SKIP() << "chmcmd is not installed: the help file was not built";
}
#endif

}  // namespace
}  // namespace vuvide::test
