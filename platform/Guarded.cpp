/*
 * Catches whatever a guarded handler throws and shows its message, or a general one, in the error
 * box.
 */
#include "platform/Guarded.h"

namespace vuvide {

void RunGuarded(Shell& shell, QWidget* owner, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& failure) {
    ShowErrorBox(shell, owner, QString::fromUtf8(failure.what()));
  } catch (...) {
    ShowErrorBox(shell, owner, "An unexpected failure ended the action");
  }
}

}  // namespace vuvide
