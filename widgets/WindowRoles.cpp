#include "widgets/WindowRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace vuvide {
namespace {

// Answers for the program's own top-level classes only, and only with their most derived
// class's name, so Qt's own windows (message boxes, file dialogs) keep theirs.
QAccessibleInterface* WindowRoleFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  const char* ownName = object->metaObject()->className();
  if (!widget->isWindow() || className != QLatin1String(ownName) ||
      !className.startsWith(QLatin1String("vuvide::")))
    return nullptr;
  const QAccessible::Role role =
      widget->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  return new QAccessibleWidget(widget, role);
}

}  // namespace

void InstallWindowRoles() {
  static const bool installed = [] {
    QAccessible::installFactory(WindowRoleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vuvide
