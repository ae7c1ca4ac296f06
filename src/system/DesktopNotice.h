#pragma once

#include <QString>

// A notice on the desktop through the session bus's notification service
// (org.freedesktop.Notifications), for a run that has no window to show it in.
namespace DesktopNotice {

enum class Outcome {
    Shown,     // the service took it
    NoBus,     // no session bus to reach
    NoService, // nobody on the bus owns, or can be started for, the service's name
    Refused,   // the service answered with an error, or not in time
};

struct Result {
    Outcome outcome = Outcome::Shown;
    QString busError; // the bus's own words, for Refused
};

// Waits at most a few seconds for the service's answer; an activatable service is started by
// the bus as for any call.
Result show(const QString &appName, const QString &summary, const QString &body);

} // namespace DesktopNotice
