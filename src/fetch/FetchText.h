#pragma once

#include <QString>

// What the fetch code tells the user: why the sockets layer did not start.
namespace FetchText {

inline const QString SysNotReady = QStringLiteral("Keine Netzwerkverbindung oder Netzwerkverbindung gestört.");
inline const QString VerNotSupported = QStringLiteral("Falsche Winsock Version.");
inline const QString InProgress = QStringLiteral("Eine andere Anwendung blockiert Winsock.");
inline const QString ProcLim = QStringLiteral("Zuviele Netzwerkzugriffe.");
inline const QString NetworkError = QStringLiteral(
    "Netzwerkfehler! Es konnte keine Verbindung aufgebaut werden. Bitte überprüfen Sie Ihre Netzwerkverbindung.");

} // namespace FetchText
