#pragma once

#include "model/JobFailure.h"

#include <QString>

#include <cstdint>

// What a result cell says about itself, as its tool tip and its accessible text:
// "<engine>, Seite <page>: <state>". Colour alone does not reach every user.
namespace CellText {

inline const QString Found = QStringLiteral("Adresse gefunden");
inline const QString NotFound = QStringLiteral("Adresse nicht gefunden");
inline const QString Loading = QStringLiteral("wird geladen");
inline const QString NotRequested = QStringLiteral("noch nicht angefragt");

inline const QString NameNotFound = QStringLiteral("Name nicht gefunden");
inline const QString ConnectRefused = QStringLiteral("Verbindung abgelehnt");
inline const QString ConnectFailed = QStringLiteral("Verbindung nicht möglich");
inline const QString SendFailed = QStringLiteral("Anfrage konnte nicht gesendet werden");
inline const QString ClosedWithoutAnswer = QStringLiteral("Verbindung ohne Antwort geschlossen");
inline const QString ConnectionLost = QStringLiteral("Verbindung abgebrochen");
inline const QString AnswerTooLarge = QStringLiteral("Antwort zu groß");
inline const QString ProxyPortInvalid = QStringLiteral("Proxy-Port ungültig");

// The marks drawn over the colours, so that green and red differ in more than colour.
inline const QString FoundMark = QStringLiteral("✓");
inline const QString NotFoundMark = QStringLiteral("–");
inline const QString FailedMark = QStringLiteral("✕");
inline const QString LoadingMark = QStringLiteral("…");

// What screen readers offer to do with a cell: what a click does.
inline const QString OpenAction = QStringLiteral("Öffnen");

// "keine Antwort innerhalb von 60 Sekunden" for the time a busy slot is given:
// SockTimeOut / 50000 passes of half a second.
QString timedOut(std::int32_t sockTimeOut);

// Why a red cell is red; a failure without a known reason reads as the time limit,
// which is what the marker says.
QString failure(JobFailure why, std::int32_t sockTimeOut);

// "HTTP 502 Bad Gateway": the code and the status line's own words.
QString httpError(int code, const QString &statusText);

// "Proxy 127.0.0.1:3128: Verbindung abgelehnt": every job failed alike through the proxy,
// so the reason is the proxy's.
QString throughProxy(const QString &server, const QString &port, const QString &reason);

// "Google.de, Seite 2: Adresse gefunden"
QString cell(const QString &engine, int page, const QString &what);

} // namespace CellText
