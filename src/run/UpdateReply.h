#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading the maker's update info reply: its body begins with "major.minor." and the
// text before the second "." names the current release.
namespace UpdateReply {

// The body of a whole reply: what follows the first blank line (CR LF CR LF), or,
// when there is none, everything from the fourth byte on.
QByteArray body(const QByteArray &reply);

// The version text the reply names, or nothing when the reply is not usable: its status
// is an error (400 to 599, the page of a failed server or proxy), or its body holds fewer
// than two ".". An unusable reply asks nothing, and the check stays to be done.
std::optional<QString> versionText(const QByteArray &reply);

// The running program's "major.minor", "0.7".
QString runningVersionText();

// True when the named version is not the running one; any difference counts.
bool differsFromRunning(const QString &version);

} // namespace UpdateReply
