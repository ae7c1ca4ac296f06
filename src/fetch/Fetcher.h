#pragma once

#include <QString>

#include <cstdint>

class RunView;
struct RunState;

// The Windows Sockets version word: bHigh * 256 + bLow, with the bits kept as a signed word.
std::int16_t MAKEWORD(std::uint8_t bLow, std::uint8_t bHigh);

namespace FetchText {
inline const QString SysNotReady = QStringLiteral("Keine Netzwerkverbindung oder Netzwerkverbindung gestört.");
inline const QString VerNotSupported = QStringLiteral("Falsche Winsock Version.");
inline const QString InProgress = QStringLiteral("Eine andere Anwendung blockiert Winsock.");
inline const QString ProcLim = QStringLiteral("Zuviele Netzwerkzugriffe.");
inline const QString NetworkError = QStringLiteral(
    "Netzwerkfehler! Es konnte keine Verbindung aufgebaut werden. Bitte überprüfen Sie Ihre Netzwerkverbindung.");
} // namespace FetchText

// An answer larger than this is no result page; its job fails instead of eating memory.
constexpr qsizetype kMaxAnswerBytes = qsizetype(64) * 1024 * 1024;

// Opens, feeds and collects the fetch slots' connections: one HTTP/1.0 GET per job.
class Fetcher
{
public:
    Fetcher(RunView &view, RunState &state);

    // A connected, blocking socket to host (or to the proxy), or 0. A failed start-up of
    // the sockets layer tells the user, closes the main window and returns 0.
    int ConnectHost(const QString &host);
    // Closes s and takes back one start-up; 0 and closed handles are harmless.
    void ReleaseSocket(int s);
    // Connects slot k, attaches its notifications and sends the request. On failure the
    // slot's job is marked "##TIMEOUT##" and the slot is free again.
    void SendRequest(int k, const QString &host, const QString &path);
    // One notification of slot k's socket: one receive, and the answer stored once the
    // server has closed. Notifications of a socket the slot no longer holds are dropped.
    void OnSocketEvent(int k, int socket);

private:
    void failSlot(int k);
    void paint();

    RunView &view;
    RunState &state;
};
