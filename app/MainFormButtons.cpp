// The main window's picture buttons (Start, Stop) and the buttons that choose or open
// the output file and open the help file.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/HelpViewer.h"
#include "app/MainForm.h"
#include "core/AppLocations.h"
#include "core/PathRoutines.h"
#include "platform/Guarded.h"
#include "widgets/LayoutScale.h"
#include "widgets/PictureButton.h"
#include "widgets/Skin.h"

namespace vuvide {

namespace {
enum PictureState { kNormal = 0, kHover = 1, kPressed = 2 };

// The first line of the job view: title, file, then the two times, right-aligned in
// the panel. The places of the layout suit a narrow 8-point face; with a wider one the
// time captions would run into their values, so the times are placed by the width of
// their texts in the font at hand, and the file name gives up what room they need.
void FitJobViewFirstLine(QWidget* panel, QLabel* file, QLabel* elapsed, QLabel* remaining) {
  auto* elapsedCaption = panel->findChild<QLabel*>("labElapsedCaption");
  auto* remainingCaption = panel->findChild<QLabel*>("labRemainingCaption");
  if (!elapsedCaption || !remainingCaption) return;
  const QFontMetrics metrics(elapsed->font());
  const int valueWidth = metrics.horizontalAdvance("000:00:00") + 2;
  const int kGap = Scaled(4), kGroupGap = Scaled(10), kRightMargin = Scaled(6);
  int right = panel->width() - kRightMargin;
  const auto placeLeftOf = [&right](QLabel* label, int width, int gap) {
    label->setGeometry(right - width, label->y(), width, label->height());
    right -= width + gap;
  };
  placeLeftOf(remaining, valueWidth, kGap);
  remainingCaption->adjustSize();
  placeLeftOf(remainingCaption, remainingCaption->width(), kGroupGap);
  placeLeftOf(elapsed, valueWidth, kGap);
  elapsedCaption->adjustSize();
  placeLeftOf(elapsedCaption, elapsedCaption->width(), kGroupGap);
  file->resize(std::min(file->width(), right - file->x()), file->height());
  // Captions as high as the values and bars beside them, so their texts share a line.
  for (QLabel* caption : {elapsedCaption, remainingCaption})
    caption->resize(caption->width(), elapsed->height());
  for (const char* name : {"labCurrentCaption", "labTotalCaption"})
    if (auto* caption = panel->findChild<QLabel*>(name))
      caption->resize(caption->width(), Scaled(17));
}

void Draw(PictureButton* button, const std::array<QPixmap, 3>& pictures, int state) {
  button->setPixmap(pictures[static_cast<size_t>(state)]);
  button->setTag(state);
}

}  // namespace

void TMainForm::LoadArtwork() {
  // Toolbar: a navy band with white glyphs over white captions.
  PaintArtworkBehind(panToolbar, "toolbar-back");
  const std::array<std::pair<QToolButton*, const char*>, 5> toolbar{{{tbtnAddFile, "add-files"},
                                                                     {tbtnAddDir, "add-dir"},
                                                                     {tbtnSetting, "settings"},
                                                                     {tbtnAbout, "about"},
                                                                     {tbtnHelp, "help"}}};
  // A 38-pixel button has no room for a legible glyph above its caption: the glyph
  // stands beside it.
  for (const auto& [button, glyph] : toolbar) {
    button->setIcon(ArtworkIcon(glyph));
    button->setIconSize(Scaled(QSize(22, 22)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  // List bar under the task list.
  const std::array<std::pair<QToolButton*, const char*>, 4> listBar{
      {{tbtnRemove, "delete"}, {tbtnClear, "clear"}, {tbtnUp, "up"}, {tbtnDown, "down"}}};
  for (const auto& [button, glyph] : listBar) {
    button->setIcon(ArtworkIcon(glyph));
    button->setIconSize(Scaled(QSize(16, 16)));
  }
  // The navy frame around the task list, and the bottom bar.
  PaintArtworkBehind(panLeft, "border-left");
  PaintArtworkBehind(panRight, "border-right");
  PaintArtworkBehind(panBottomCenter, "bottom-setup");
  PaintArtworkBehind(panBottomLeft, "bottom-job");
  FitJobViewFirstLine(panBottomLeft, labConvertingFile, labElapsed, labRemaining);
  // The filler only stretches: its picture must not ask for room of its own.
  imgBottomBack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  imgBottomBack->setPixmap(
      RenderArtworkFor(imgBottomBack, "bottom-stretch", QSize(Scaled(20), panBottom->height())));
  Image9->setPixmap(RenderArtworkFor(Image9, "logo-back", Image9->size()));
  // Start and Stop: normal, hover and pressed.
  const QSize buttonSize = imgStart->size();  // 133 x 65 in the layout's pixels
  ImageList4 = {RenderArtworkFor(imgStart, "start-normal", buttonSize),
                RenderArtworkFor(imgStart, "start-hover", buttonSize),
                RenderArtworkFor(imgStart, "start-pressed", buttonSize)};
  ImageList5 = {RenderArtworkFor(imgStop, "stop-normal", buttonSize),
                RenderArtworkFor(imgStop, "stop-hover", buttonSize),
                RenderArtworkFor(imgStop, "stop-pressed", buttonSize)};
  Draw(imgStart, ImageList4, imgStart->tag());
  Draw(imgStop, ImageList5, imgStop->tag());
  // The welcome panel covers the list between the two side borders; its picture is
  // opaque, and the illustration sits on its left beside the three steps.
  panltvTask->move(panLeft->width(), 0);
  Image12->setPixmap(RenderArtworkFor(Image12, "welcome-back", Image12->size()));
  Image13->setGeometry(Scaled(QRect(24, 44, 370, 300)));
  Image13->setPixmap(RenderArtworkFor(Image13, "welcome-picture", Image13->size()));
  // The pictures only decorate: a screen reader passes them by. The welcome panel says
  // what its pictures show.
  panltvTask->setAccessibleDescription(
      "Join several videos into one, in three steps: add your videos, choose the output, "
      "press Start.");
  for (QLabel* picture : {Image9, imgBottomBack, Image12, Image13}) KeepPictureColours(picture);
}

void TMainForm::ConnectButtons() {
  LoadArtwork();
  const auto handle = [this](auto* sender, auto signal, auto fn) {
    GuardedConnect(sender, signal, this, shell_, fn);
  };
  handle(imgStart, &PictureButton::mouseMoved, [this] { PictureMouseMove(imgStart, ImageList4); });
  handle(imgStart, &PictureButton::mousePressed,
         [this] { PictureMouseDown(imgStart, ImageList4); });
  handle(imgStart, &PictureButton::clicked, [this] { imgStartClick(); });
  handle(imgStart, &PictureButton::mouseReleased, [this] { PictureMouseUp(imgStart, ImageList4); });
  handle(imgStop, &PictureButton::mouseMoved, [this] { PictureMouseMove(imgStop, ImageList5); });
  handle(imgStop, &PictureButton::mousePressed, [this] { PictureMouseDown(imgStop, ImageList5); });
  handle(imgStop, &PictureButton::clicked, [this] { imgStopClick(); });
  handle(imgStop, &PictureButton::mouseReleased, [this] { PictureMouseUp(imgStop, ImageList5); });
  handle(bbtnBrowser, &QPushButton::clicked, [this] { bbtnBrowserClick(); });
  handle(bbtnOpen, &QPushButton::clicked, [this] { bbtnOpenClick(); });
  handle(tbtnHelp, &QToolButton::clicked, [this] { tbtnHelpClick(); });
}

void TMainForm::PictureMouseMove(PictureButton* button, const std::array<QPixmap, 3>& pictures) {
  if (button->tag() == kNormal) Draw(button, pictures, kHover);
}

void TMainForm::PictureMouseDown(PictureButton* button, const std::array<QPixmap, 3>& pictures) {
  if (button->tag() != kPressed) Draw(button, pictures, kPressed);
}

void TMainForm::PictureMouseUp(PictureButton* button, const std::array<QPixmap, 3>& pictures) {
  if (button->tag() == kPressed) Draw(button, pictures, kHover);
}

void TMainForm::Image1MouseMove() {
  if (imgStart->isVisible() && imgStart->tag() != kNormal) Draw(imgStart, ImageList4, kNormal);
  if (imgStop->isVisible() && imgStop->tag() != kNormal) Draw(imgStop, ImageList5, kNormal);
}

void TMainForm::bbtnBrowserClick() {
  FileDialogSpec dialog = saveDialog1_;
  dialog.startPath = BrowserStartPath();
  if (const auto chosen = shell_.saveFile(this, dialog)) edtOutputFile->setText(*chosen);
}

void TMainForm::bbtnOpenClick() {
  const std::string name = edtOutputFile->text().toStdString();
  if (FileExists(name)) {
    shell_.shellOpen(this, QString::fromStdString(name));
  } else if (const std::string folder = ExtractFilePath(name); DirectoryExists(folder)) {
    shell_.shellOpen(this, QString::fromStdString(folder));
  }
}

void TMainForm::tbtnHelpClick() {
  const std::string target = ChooseHelpTarget(helpFile_, [this] {
    if (!chmViewerRegistered_) chmViewerRegistered_ = ChmViewerRegistered();
    return *chmViewerRegistered_;
  });
  if (shell_.shellOpen(this, QString::fromStdString(target))) return;
  // Neither a help viewer nor a web browser: the user can still read the pages.
  shell_.messageBox(Message(this, QString::fromStdString(HelpUnavailableText(helpFile_)), "Help",
                            MsgIcon::Information));
}

}  // namespace vuvide
