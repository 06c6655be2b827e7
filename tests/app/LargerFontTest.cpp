// Every window at the desktop's font sizes: each text fits the box it is drawn in, no
// control covers another's text, and no control sticks out of the one that holds it.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "widgets/Skin.h"

namespace vuvide::test {
namespace {

QString Shown(const QString& caption) {
  QString text = caption;
  return text.replace("&&", "\x01").remove('&').replace('\x01', '&');
}

QString Where(const QWidget* widget) {
  QString path;
  for (const QWidget* w = widget; w; w = w->parentWidget())
    path = (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()) +
           (path.isEmpty() ? "" : "/") + path;
  return path;
}

// The room a check box or radio button leaves its caption, as its style draws it.
QRect CaptionRoom(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
  const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
  const QStyle::SubElement element = radio   ? QStyle::SE_RadioButtonContents
                                     : check ? QStyle::SE_CheckBoxContents
                                             : QStyle::SE_PushButtonContents;
  return button->style()->subElementRect(element, &option, button);
}

// What a widget shows as text, and the box it must fit in; an empty text when it shows
// none (pictures, word-wrapped texts, controls whose text scrolls).
struct TextBox {
  QString text;
  QSize room;
};

TextBox TextBoxOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (!label->pixmap().isNull() || label->wordWrap() || Qt::mightBeRichText(label->text()))
      return {};
    return {Shown(label->text()), label->contentsRect().size()};
  }
  if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
    if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
    // The style's own measure of text, glyph and frame (it counts a blank either side of
    // the text, which the drawing does not need); the text is the part checked.
    const QSize need = tool->sizeHint();
    const QSize text = tool->fontMetrics().size(Qt::TextShowMnemonic, tool->text()) +
                       QSize(2 * tool->fontMetrics().horizontalAdvance(' '), 0);
    return {Shown(tool->text()), tool->size() - (need - text)};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (button->text().isEmpty()) return {};
    return {Shown(button->text()), CaptionRoom(button).size()};
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    return {Shown(group->title()), QSize(group->width() - title.left(), title.height())};
  }
  return {};
}

bool ShowsText(const QWidget* widget) {
  return !TextBoxOf(widget).text.isEmpty();
}

// Controls whose face a caption must not cover: texts, inputs and bars.
bool IsControl(const QWidget* widget) {
  return ShowsText(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QProgressBar*>(widget);
}

// The part of a widget that its text takes, in its parent's coordinates.
QRect TextArea(const QWidget* widget) {
  const auto* label = qobject_cast<const QLabel*>(widget);
  if (!label) return widget->geometry();
  const QSize text = label->fontMetrics().size(0, Shown(label->text()));
  const QRect inside = label->contentsRect();
  QRect area = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, inside);
  return area.intersected(inside).translated(label->pos());
}

void ExpectWindowFits(const QWidget& window, const std::string& view) {
  SCOPED_TRACE(view);
  const QList<QWidget*> widgets = window.findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (widget->isWindow() || !widget->isVisibleTo(&window)) continue;
    const QString where = Where(widget);
    const QWidget* parent = widget->parentWidget();
    EXPECT_TRUE(parent->rect().contains(widget->geometry()))
        << where.toStdString() << " at " << widget->x() << "," << widget->y() << " "
        << widget->width() << "x" << widget->height() << " sticks out of " << parent->width() << "x"
        << parent->height();
    const TextBox box = TextBoxOf(widget);
    if (box.text.isEmpty()) continue;
    const QFontMetrics metrics = widget->fontMetrics();
    EXPECT_LE(metrics.horizontalAdvance(box.text), box.room.width())
        << where.toStdString() << " cuts \"" << box.text.toStdString() << "\"";
    EXPECT_LE(metrics.height(), box.room.height())
        << where.toStdString() << " is too low for \"" << box.text.toStdString() << "\"";
    for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == widget || !other->isVisibleTo(&window) || !IsControl(other)) continue;
      EXPECT_FALSE(TextArea(widget).intersects(TextArea(other)))
          << where.toStdString() << " \"" << box.text.toStdString() << "\" meets "
          << Where(other).toStdString();
    }
  }
}

// The desktop's font at each size; the skin takes its size over.
class LargerFontTest : public GuiTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    QApplication::setFont(SkinFont(QFont("DejaVu Sans", GetParam())));
    app.copyShippedProfiles();
  }
  void TearDown() override { QApplication::setFont(skinFont_); }

 private:
  const QFont skinFont_ = QApplication::font();
};

TEST_P(LargerFontTest, EveryTextFitsItsBox) {
  Start();
  TMainForm& window = main();
  // The windows grow with the font, from their sizes at 8 points.
  const qreal ratio = std::max(1.0, GetParam() / 8.0);
  const auto grown = [ratio](int width, int height) {
    return QSize(qRound(width * ratio), qRound(height * ratio));
  };
  EXPECT_EQ(window.size(), grown(790, 525));
  EXPECT_EQ(program->SettingForm->size(), grown(391, 380));
  EXPECT_EQ(program->AboutForm->size(), grown(476, 330));
  EXPECT_EQ(program->OpSettingForm->size(), grown(413, 529));
  ExpectWindowFits(window, "setup view");

  // The job view, with the texts each pass shows there.
  emit job().viewChanged(true);
  emit job().clockChanged("100:00:00", "100:00:00");
  emit job().progressChanged(100, 100);
  struct Pass {
    const char* title;
    bool fileShown;
  };
  for (const Pass& pass :
       {Pass{"Prepare (Converting):", true}, Pass{"Final Step: Joining all files...", false},
        Pass{"Joining without re-encoding:", true}}) {
    emit job().titleChanged(pass.title);
    emit job().fileChanged("MVI_0001.MOV", pass.fileShown);
    ExpectWindowFits(window, std::string("job view, ") + pass.title);
  }
  emit job().viewChanged(false);

  program->SettingForm->show();
  ExpectWindowFits(*program->SettingForm, "Settings");
  program->SettingForm->close();
  program->AboutForm->show();
  ExpectWindowFits(*program->AboutForm, "About");
  program->AboutForm->close();

  TopSettingForm& output = *program->OpSettingForm;
  output.show();
  for (const QString& profile : QDir(QString::fromStdString(app.profiles())).entryList({"*.bpf"})) {
    output.LoadProfile(app.profiles() + profile.toStdString());
    ExpectWindowFits(output, "Output Settings, " + profile.toStdString());
  }
  output.close();
}

INSTANTIATE_TEST_SUITE_P(DesktopFontPoints, LargerFontTest, ::testing::Values(8, 9, 10, 12, 14));

TEST(SkinFontTest, TakesTheDesktopsSizeWhenLargerThanTheLayouts) {
  const auto inPoints = [](const char* family, qreal points) {
    QFont font(family);
    font.setPointSizeF(points);
    return font;
  };
  QFont pixels("DejaVu Sans");
  pixels.setPixelSize(16);  // 12 points at 96 dots an inch
  struct Case {
    const char* what;
    QFont desktop;
    qreal points;
  };
  for (const Case& c :
       {Case{"12 points", QFont("DejaVu Sans", 12), 12},
        Case{"10.5 points", inPoints("Noto Sans", 10.5), 10.5}, Case{"in pixels", pixels, 12},
        Case{"smaller than the layout's", QFont("DejaVu Sans", 6), 8},
        Case{"Qt's stand-in for none", QFont("Sans Serif", 9), 8}}) {
    SCOPED_TRACE(c.what);
    const QFont font = SkinFont(c.desktop);
    EXPECT_EQ(font.family(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
  }
}

// A platform theme (qt6ct) puts the desktop's font in place once more after start-up:
// the skin's font comes back, as the windows are laid out for it.
TEST(SkinFontTest, StaysWhenTheThemePutsItsFontBack) {
  const QFont skin = QApplication::font();
  QApplication::setFont(QFont("Sans Serif", 9));  // the offscreen theme's font
  EXPECT_EQ(QApplication::font(), skin);
}

}  // namespace
}  // namespace vuvide::test
