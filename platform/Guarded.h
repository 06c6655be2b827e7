#pragma once
// The one place where a handler's failure is caught: at the slot. A failure that the
// handler does not handle itself ends the handler, its message goes to the program's
// error box, and the program waits for the user's next action. Nothing crosses a
// signal/slot frame or Qt's event dispatch.
#include <QObject>
#include <QWidget>
#include <functional>
#include <type_traits>

#include "platform/Shell.h"

namespace vuvide {

// Runs fn; a failure it throws is shown in the error box owned by owner.
void RunGuarded(Shell& shell, QWidget* owner, const std::function<void()>& fn);

// connect() for a handler: the slot runs inside RunGuarded. fn may take the signal's
// arguments or none.
template <class Sender, class SignalOwner, class... Args, class Fn>
QMetaObject::Connection GuardedConnect(Sender* sender, void (SignalOwner::*signal)(Args...),
                                       QWidget* owner, Shell& shell, Fn fn) {
  return QObject::connect(sender, signal, owner, [owner, &shell, fn](Args... args) {
    RunGuarded(shell, owner, [&] {
      if constexpr (std::is_invocable_v<Fn, Args...>)
        fn(args...);
      else
        fn();
    });
  });
}

}  // namespace vuvide
