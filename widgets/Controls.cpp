/*
 * Builds the forms' plain controls. Each factory creates a widget under its parent, sets its
 * object name and an accessible name or description, and places it in layout pixels passed through
 * Scaled, so every position and size grows with the application font. The positioned NewLabel
 * overloads reuse the basic one and then place the label. Both live labels come from one template
 * that takes the label class, so the eliding variant differs only in the type it builds.
 * CaptionName ties a visible caption to the name a screen reader says.
 */
#include "widgets/Controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/ElidingLabel.h"
#include "widgets/LayoutScale.h"

namespace vuvide {

QString CaptionName(const QString& caption) {
  // Every '&' is removed before trimming, so "&Open " gives "Open".
  return QString(caption).remove('&').trimmed();
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // An empty text leaves the accessible name unset rather than setting it to an empty string.
  if (!text.isEmpty()) label->setAccessibleName(CaptionName(text));
  return label;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QPoint at) {
  QLabel* label = NewLabel(parent, name, text);
  label->move(Scaled(at));
  // adjustSize comes after the text is set, so the box fits this text at the current font; only
  // the position is scaled.
  label->adjustSize();
  return label;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  QLabel* label = NewLabel(parent, name, text);
  label->setGeometry(Scaled(geometry));
  return label;
}

namespace {

template <class Label>
QLabel* MakeLiveLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                      const QString& what) {
  // Label has to derive from QLabel and take (text, parent), since the result is returned as a
  // QLabel*.
  auto* label = new Label(text, parent);
  label->setObjectName(name);
  // Only a description is set and no accessible name, unlike NewLabel, so the spoken name follows
  // the changing text.
  label->setAccessibleDescription(what);
  label->setGeometry(Scaled(geometry));
  return label;
}

}  // namespace

QLabel* NewLiveLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                     const QString& what) {
  return MakeLiveLabel<QLabel>(parent, name, text, geometry, what);
}

QLabel* NewLiveNameLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                         const QString& what) {
  return MakeLiveLabel<ElidingLabel>(parent, name, text, geometry, what);
}

void NameChooser(QComboBox* chooser, const QString& name) {
  chooser->setAccessibleName(name);
  chooser->view()->setAccessibleName(name);
  // lineEdit() is null for a chooser that is not editable, so only an editable one gets its field
  // named.
  if (QLineEdit* field = chooser->lineEdit()) field->setAccessibleName(name);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(CaptionName(caption));
  // Both flags are cleared, so Enter in the dialog does not press this button unless it has the
  // focus.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(Scaled(geometry));
  return button;
}

}  // namespace vuvide
