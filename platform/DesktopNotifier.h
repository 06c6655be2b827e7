#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Nothing waits for the service:
// its capabilities are asked for when the notifier is made, and a note sent before
// they come waits for them. A desktop without the service, or without a session bus,
// shows nothing and nothing is reported; the service is asked again at the next note.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <vector>

#include "platform/Shell.h"

namespace vuvide {

inline constexpr const char* kNotificationService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationPath = "/org/freedesktop/Notifications";

class DesktopNotifier final : public QObject {
  Q_OBJECT
 public:
  // Notes go out on bus under the program's name appName.
  DesktopNotifier(const QDBusConnection& bus, const QString& appName, QObject* parent = nullptr);

  // A service that reads the body as markup gets it escaped, so a file name shows as it
  // is.
  void Send(const Notification& notification);

 private:
  enum class Service { Unknown, Asking, Present, Absent };
  void AskCapabilities();
  void Notify(const Notification& notification);

  QDBusConnection bus_;
  QString appName_;
  Service service_ = Service::Unknown;
  bool bodyIsMarkup_ = false;
  std::vector<Notification> waiting_;
};

}  // namespace vuvide
