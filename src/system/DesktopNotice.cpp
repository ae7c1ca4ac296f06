#include "system/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotice {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// A service that takes longer holds up the end of a run that is otherwise over.
constexpr int kAnswerWaitMs = 5000;

} // namespace

Result show(const QString &appName, const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {Outcome::NoBus, bus.lastError().message()};
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's own).
    call << appName << 0u << QStringLiteral("zelvano-tavolin") << summary << body << QStringList() << QVariantMap()
         << -1;
    const QDBusMessage answer = bus.call(call, QDBus::Block, kAnswerWaitMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return {};
    if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {Outcome::NoService, answer.errorMessage()};
    return {Outcome::Refused, answer.errorMessage()};
}

} // namespace DesktopNotice
