#pragma once

#include "fetch/FetchEvents.h"
#include "fetch/RequestText.h"
#include "model/RunState.h"
#include "system/Memory.h"
#include "system/Sockets.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Opens, feeds and collects the fetch slots' connections: one HTTP/1.0 GET per job.
// Nothing here waits: a slot's name lookup, connect and answer each arrive from the
// event loop, and the slot stays busy meanwhile. What happens is told to events; the
// fetch code itself never touches the window.
class Fetcher
{
public:
    Fetcher(FetchEvents &events, RunState &state);
    ~Fetcher();
    Fetcher(const Fetcher &) = delete;
    Fetcher &operator=(const Fetcher &) = delete;

    // Starts slot k's request and returns at once: the host (or the proxy) is looked up,
    // its addresses are tried in the resolver's order until one connects, then the request
    // is sent, its rest each time the socket can take more. The caller has set the slot's job. When
    // any step fails the job is marked "##TIMEOUT##" with the reason and the slot is free;
    // a failed start-up of the sockets layer is told to events before the job fails.
    // With tlsPort the job is an https:// one: the request goes over TLS to host on that port,
    // through a CONNECT tunnel when a proxy is set, and the certificate must name host.
    void SendRequest(int k, const QString &host, const QString &path,
                     std::optional<std::uint16_t> tlsPort = std::nullopt);
    // The same for a job's address as splitJobUrl gives it: over TLS when it is secure, else
    // to its port, or to the direct port when it names none.
    void SendRequest(int k, const JobTarget &target);
    // One notification of slot k's socket: one receive, and the answer stored once the
    // server has closed. Notifications of a socket the slot no longer holds are dropped.
    // Memory for the answer that cannot be had fails this slot only.
    void OnSocketEvent(int k, int socket);
    // Closes s and takes back one start-up.
    void ReleaseSocket(int s);

    // The only ways a busy slot becomes free. Each tells events what it stored, sets the
    // slot's Job and Socket to 0 and gives back its lookup, socket and start-up, once.
    // The job fails red, for why.
    void failSlot(int k, JobFailure why);
    // The job keeps its marker ("s" while it waited): the run was stopped or is over.
    void dropSlot(int k);
    void dropAllSlots();

private:
    enum class Outcome { Answer, Failure, Refused, KeepMarker };

    struct Connection {
        bool startedUp = false; // holds one start-up of the sockets layer
        int lookup = 0;         // name lookup under way, 0 = none
        std::uint64_t attempt = 0;
        std::uint16_t port = 0;
        std::vector<Sockets::Address> addresses; // of the host, in the resolver's order
        std::size_t nextAddress = 0;             // the one to try when the current one fails
        QByteArray request;                      // what is still to be sent
        bool secure = false;                     // TLS to tlsHost once connected, inside the tunnel if there is one
        bool tunnelling = false;                 // CONNECT is out and its answer's head not yet complete
        bool tunnelRefused = false;              // the proxy's answer to CONNECT is no 2xx: it becomes the result
        QByteArray tlsHost;
        QByteArray requestInTunnel; // the GET, once the tunnel stands
        TlsFailure tlsFailure;      // why the session failed, for the job's cell
    };

    void freeSlot(int k, Outcome outcome, JobFailure why);
    void releaseConnection(int k);
    void hostLookedUp(int k, const std::vector<Sockets::Address> &addresses);
    void connectNext(int k);
    void connectEnded(int k, Sockets::ConnectResult result);
    void sendRest(int k);
    void startSecure(int k);
    void secureEnded(int k, bool ok);
    bool tunnelAnswered(int k);
    bool makeRoom(int k);
    qsizetype heldAnswerBytes() const;

    FetchEvents &events;
    RunState &state;
    std::array<Connection, kFetchSlots + 1> connections;
    // Fresh memory of each slot's answer, mapped ahead of its receives; stopped before the
    // answer's memory grows, shrinks or leaves the slot.
    std::array<Memory::PagesAhead, kFetchSlots + 1> pagesAhead;
    std::uint64_t attempts = 0;
};
