#pragma once
// The main window's keys. Each key clicks a button of the window, so it does exactly
// what the button does, and nothing while the button is disabled (the job lock, an
// empty list). The list's own keys (Delete, Backspace) act only while the list has the
// keyboard; the others act anywhere in the main window.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace vuvide {

struct WindowKey {
  const char* control;       // object name of the button the key clicks
  QString shown;             // the key as tooltips and the help name it
  QList<QKeySequence> keys;  // empty: a key of the list itself
  QString what;              // what the button does, for its tooltip
};

const std::vector<WindowKey>& WindowKeys();

// A button's tooltip: what it does and its key, "Add Files (Ctrl+O)".
QString ToolTipWithKey(const WindowKey& key);

}  // namespace vuvide
