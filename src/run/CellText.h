#pragma once

#include "model/JobFailure.h"
#include "system/TlsSession.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What a result cell says about itself, as its tool tip and its accessible text:
// "<engine>, Seite <page>: <state>". Colour alone does not reach every user.
namespace CellText {

inline const QString Found = QStringLiteral("Adresse gefunden");
inline const QString NotFound = QStringLiteral("Adresse nicht gefunden");
inline const QString Loading = QStringLiteral("wird geladen");
// Still yellow after the run: Stop came before its answer.
inline const QString Unfinished = QStringLiteral("nicht beendet (Abfrage angehalten)");
inline const QString NotRequested = QStringLiteral("noch nicht angefragt");

inline const QString NameNotFound = QStringLiteral("Name nicht gefunden");
inline const QString ConnectRefused = QStringLiteral("Verbindung abgelehnt");
inline const QString ConnectFailed = QStringLiteral("Verbindung nicht möglich");
inline const QString SendFailed = QStringLiteral("Anfrage konnte nicht gesendet werden");
inline const QString ClosedWithoutAnswer = QStringLiteral("Verbindung ohne Antwort geschlossen");
inline const QString ConnectionLost = QStringLiteral("Verbindung abgebrochen");
inline const QString AnswerTooLarge = QStringLiteral("Antwort zu groß");
inline const QString OutOfMemory = QStringLiteral("zu wenig Arbeitsspeicher für die Antwort");
inline const QString ProxyPortInvalid = QStringLiteral("Proxy-Port ungültig");

inline const QString CertificateSelfSigned = QStringLiteral("Zertifikat nicht vertrauenswürdig (selbst signiert)");
inline const QString CertificateUnknownAuthority = QStringLiteral(
    "Zertifikat nicht vertrauenswürdig (unbekannte Zertifizierungsstelle)");
inline const QString CertificateExpired = QStringLiteral("Zertifikat abgelaufen");
inline const QString CertificateNotYetValid = QStringLiteral("Zertifikat noch nicht gültig");

// The marks drawn over the colours, so that green and red differ in more than colour.
inline const QString FoundMark = QStringLiteral("✓");
inline const QString NotFoundMark = QStringLiteral("–");
inline const QString FailedMark = QStringLiteral("✕");
inline const QString LoadingMark = QStringLiteral("…");

// What screen readers offer to do with a cell: what a click does.
inline const QString OpenAction = QStringLiteral("Öffnen");

// The two columns beside the pages: the engine's best place in the run, and how it changed
// against the last stored run of the same address and term in which the engine answered.
inline const QString PlaceColumn = QStringLiteral("Platz");
inline const QString ChangeColumn = QStringLiteral("Änderung");
// The place column's cell: the place's number, or one of these marks.
inline const QString PlaceNotFoundMark = QStringLiteral("–");
inline const QString PlaceUnknownMark = QStringLiteral("?");
inline const QString PlaceFailedMark = QStringLiteral("✕");
// The same for screen readers: "Platz 14".
QString placeSpoken(int place);
inline const QString PlaceNotFound = QStringLiteral("nicht gefunden");
inline const QString PlaceUnknown = QStringLiteral("Platz noch nicht bekannt");
inline const QString PlaceFailed = QStringLiteral("keine Antwort");
// The change column's mark for a place that stayed where it was.
inline const QString UnchangedMark = QStringLiteral("=");

// "keine Antwort innerhalb von 60 Sekunden" for the time a busy slot is given:
// SockTimeOut / 50000 passes of half a second.
QString timedOut(std::int32_t sockTimeOut);

// Why a red cell is red; a failure without a known reason reads as the time limit,
// which is what the marker says.
QString failure(JobFailure why, std::int32_t sockTimeOut);

// "HTTP 502 Bad Gateway": the code and the status line's own words.
QString httpError(int code, const QString &statusText);

// "Proxy lehnt die Verbindung ab: HTTP 403 Forbidden": the proxy's answer to CONNECT.
QString tunnelRefused(const QString &proxyStatus);

// "Zertifikat gilt nicht für www.beispiel.de": the host the job asked for.
QString certificateWrongHost(const QString &host);
// "Zertifikat ungültig: certificate revoked", with the library's reason.
QString certificateInvalid(const QString &reason);
// "TLS-Verbindung fehlgeschlagen: wrong version number", with the library's reason.
QString tlsFailed(const QString &reason);
// "HTTPS nicht verfügbar: zelvano-tls.so wurde nicht gefunden (gesucht in /usr/bin, ...)": why
// the TLS module could not be loaded.
QString tlsUnavailable(const QString &why);
// Why a TLS session failed, in the words above.
QString tls(const TlsFailure &failure);

// "Proxy 127.0.0.1:3128: Verbindung abgelehnt": every job failed alike through the proxy,
// so the reason is the proxy's.
QString throughProxy(const QString &server, const QString &port, const QString &reason);

// "Google.de, Seite 2: Adresse gefunden"
QString cell(const QString &engine, int page, const QString &what);

// What a cell says of its page's result links, once they have been read.
// The address stands in the answer, but in none of its result links.
inline const QString FoundOutsideLinks = QStringLiteral("Adresse gefunden, aber in keinem Ergebnislink");
// A grey cell whose answer has no result link at all: most likely a block or a consent page.
inline const QString NoResultLinks = QStringLiteral(
    "keine Ergebnislinks erkannt – vielleicht keine Ergebnisseite (Sperre oder Zustimmungsseite?)");
// "Adresse gefunden, Platz 4 (insgesamt 14): http://www.kunde.de/": the first result link that
// holds the address, its place on the page and among the engine's pages so far; overall 0
// where an earlier page's links are not known, which leaves "(insgesamt ...)" out.
QString foundAt(int onPage, int overall, const QString &link);
// "10 Ergebnisse auf der Seite"
QString linksOnPage(int count);
// What a cell of a row read with a result rule says beside the texts above.
inline const QString Blocked = QStringLiteral(
    "Suchmaschine zeigt eine Prüfseite statt Ergebnissen (Captcha oder Zustimmung)");
inline const QString NoResultsForTerm = QStringLiteral("keine Ergebnisse für den Suchbegriff");
inline const QString OnlyOutsideResults = QStringLiteral("nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)");
// Memory ran out while the page's links were read: they are not known.
inline const QString LinksUnread = QStringLiteral("Ergebnislinks nicht gelesen: zu wenig Arbeitsspeicher");
// "„Ł“, „ź“ nicht im Zeichensatz Windows-1252, als „?“ gesendet": the letters of the term that the
// engine's requests carried as "?".
QString unsentLetters(const QStringList &letters);
// The cell's words with a second line on its page's links:
// "Google.de, Seite 2: Adresse nicht gefunden\n10 Ergebnisse auf der Seite".
QString cell(const QString &engine, int page, const QString &what, const QString &links);

} // namespace CellText
