#include "platform/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "core/ProgramInfo.h"

namespace vuvide {
namespace {

// Normal urgency: the note goes away by itself like any other.
constexpr uchar kNormalUrgency = 1;

QDBusMessage Call(const char* method) {
  return QDBusMessage::createMethodCall(kNotificationService, kNotificationPath,
                                        kNotificationService, method);
}

}  // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, const QString& appName,
                                 QObject* parent)
    : QObject(parent), bus_(bus), appName_(appName) {
  AskCapabilities();
}

void DesktopNotifier::AskCapabilities() {
  if (!bus_.isConnected()) {
    service_ = Service::Absent;
    return;
  }
  service_ = Service::Asking;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(Call("GetCapabilities")), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QStringList> capabilities = *call;
    service_ = capabilities.isError() ? Service::Absent : Service::Present;
    bodyIsMarkup_ = !capabilities.isError() && capabilities.value().contains("body-markup");
    std::vector<Notification> waiting;
    waiting.swap(waiting_);
    if (service_ == Service::Present)
      for (const Notification& notification : waiting) Notify(notification);
  });
}

void DesktopNotifier::Send(const Notification& notification) {
  if (service_ == Service::Present) {
    Notify(notification);
    return;
  }
  // A service may have come since it was last asked for (the desktop starts one on
  // demand): ask again, and send once it answers.
  waiting_.push_back(notification);
  if (service_ != Service::Asking) AskCapabilities();
}

void DesktopNotifier::Notify(const Notification& notification) {
  QDBusMessage notify = Call("Notify");
  QVariantMap hints;
  hints.insert("desktop-entry", QString::fromUtf8(kDesktopId));
  hints.insert("urgency", QVariant::fromValue(kNormalUrgency));
  hints.insert("category",
               QString::fromUtf8(notification.failure ? "transfer.error" : "transfer.complete"));
  const QString body = bodyIsMarkup_ ? notification.body.toHtmlEscaped() : notification.body;
  notify << appName_ << 0u << QString::fromUtf8(kDesktopId) << notification.summary << body
         << QStringList() << hints << -1;
  // The answer (the note's number) is of no use: the note is never changed later.
  bus_.asyncCall(notify);
}

}  // namespace vuvide
