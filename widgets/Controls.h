#pragma once
// The plain controls the forms are made of: each gets its object name (tests find it by
// that) and an accessible name (screen readers say it) from its caption. Places and
// sizes are the layout's pixels, grown with the font (LayoutScale.h).
#include <QPoint>
#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace vuvide {

// The accessible name of a caption: without its mnemonic marks and outer blanks.
QString CaptionName(const QString& caption);

// A label showing text; a label without text gets its name when the text is set.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = {});
// The same, with its text at `at` and the label sized to its text.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QPoint at);
// The same, in a box of the layout's own.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A label whose text changes (a file name, a time, a percentage): it has no fixed name,
// so screen readers read its current text; what it shows is its description.
QLabel* NewLiveLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                     const QString& what);
// The same for a name that may not fit (ElidingLabel.h): its middle gives way.
QLabel* NewLiveNameLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                         const QString& what);

// Names a chooser for screen readers, with the parts they land in: its list and, when
// it is editable (call this after setEditable), its text field.
void NameChooser(QComboBox* chooser, const QString& name);

// A push button that Enter presses only when it has the focus (it is no default button).
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

}  // namespace vuvide
