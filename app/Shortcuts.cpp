/*
 * Holds the main window's key table and builds button tooltips from its entries. Delete and
 * Backspace have empty key lists, so only their shown text is carried here. Ctrl+Enter lists both
 * the Return key and the keypad Enter, so either one starts the job.
 */
#include "app/Shortcuts.h"

namespace vuvide {

const std::vector<WindowKey>& WindowKeys() {
  // A function-local static is built on the first call, and every later call returns the same
  // vector in this order.
  static const std::vector<WindowKey> keys{
      {"tbtnHelp", "F1", {QKeySequence(Qt::Key_F1)}, "Help"},
      {"tbtnAddFile", "Ctrl+O", {QKeySequence(Qt::CTRL | Qt::Key_O)}, "Add Files"},
      {"tbtnAddDir",
       "Ctrl+Shift+O",
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
       "Add the videos of a folder"},
      {"tbtnRemove", "Delete", {}, "Delete the selected files from the list"},
      {"tbtnClear", "Backspace", {}, "Clear the whole list"},
      {"tbtnUndo",
       "Ctrl+Z",
       {QKeySequence(Qt::CTRL | Qt::Key_Z)},
       "Put back the files the last Delete or Clear removed"},
      {"tbtnUp", "Ctrl+Up", {QKeySequence(Qt::CTRL | Qt::Key_Up)}, "Move Up"},
      {"tbtnDown", "Ctrl+Down", {QKeySequence(Qt::CTRL | Qt::Key_Down)}, "Move Down"},
      {"imgStart",
       "Ctrl+Enter",
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
       "Start joining"},
      {"imgStop", "Esc", {QKeySequence(Qt::Key_Escape)}, "Stop the job"},
  };
  return keys;
}

QString ToolTipWithKey(const WindowKey& key) {
  return key.what + " (" + key.shown + ")";
}

}  // namespace vuvide
