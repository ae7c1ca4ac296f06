#pragma once

#include "system/TlsSession.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The few socket operations the fetch code needs: a start-up count, name resolution to
// IPv4 and IPv6 addresses, a TCP connection, notifications per slot, send, receive and close.
// Handles are positive numbers of our own, never 0, handed out in rising order, so a
// stale handle names no socket at all instead of someone else's.
// Nothing here waits: lookups and connects answer later, on the GUI thread, from its
// event loop. Every function is called on the GUI thread.
namespace Sockets {

// Start-up results the callers tell apart.
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSANOTINITIALISED = 10093;
// lastError() after a receive that found nothing waiting.
constexpr int WSAEWOULDBLOCK = 10035;

constexpr int kMaxReceive = 65000;
constexpr std::uint32_t kLoopback = 0x7F000001; // 127.0.0.1, host order

// The start-up version word: bHigh * 256 + bLow, with the bits kept as a signed word.
constexpr std::int16_t MAKEWORD(std::uint8_t bLow, std::uint8_t bHigh)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bHigh * 256 + bLow));
}

// An IPv4 or IPv6 address, as the resolver gives it.
struct Address {
    enum class Family : std::uint8_t { IPv4, IPv6 };

    Family family = Family::IPv4;
    std::array<std::uint8_t, 16> bytes{}; // network order; an IPv4 address fills the first four
    std::uint32_t scope = 0;              // the interface of a link-local IPv6 address

    static Address ipv4(std::uint32_t hostOrder);
    // A numeric address ("127.0.0.1", "::1"), or nothing for any other text.
    static std::optional<Address> fromText(const QByteArray &text);
    QByteArray toText() const;

    bool operator==(const Address &other) const
    {
        return family == other.family && bytes == other.bytes && scope == other.scope;
    }
    bool operator!=(const Address &other) const { return !(*this == other); }
};

// Counts one start-up; 0 on success, else an error code and nothing counted.
int WSAStartup(std::uint16_t version);
// Takes one start-up back; WSANOTINITIALISED when none is outstanding.
int WSACleanup();

// Every address of the name, IPv4 and IPv6, in the order the resolver gives them; none
// when the name does not resolve.
using LookupDone = std::function<void(const std::vector<Address> &addresses)>;
// Starts looking the name up and returns at once with the lookup's handle (never 0).
// done runs once with the answer, later, from the event loop; never inside this call.
// A real lookup runs on a thread of its own, which nothing ever waits for.
int lookupHost(const QByteArray &name, LookupDone done);
// Drops the lookup's answer, which may still come: done will not run. Unknown handles
// (0 included) are ignored.
void cancelLookup(int lookup);

// A new TCP socket for addresses of family, or 0.
int openTcpSocket(Address::Family family = Address::Family::IPv4);

enum class ConnectResult { Connected, Refused, Failed, Pending };
using ConnectDone = std::function<void(ConnectResult result)>;
// Starts connecting the socket, which becomes non-blocking, and returns what is known at
// once. Only for Pending does done run, once, from the event loop when the connection
// is made or has failed; closing the socket before then silences it.
ConnectResult startConnect(int socket, const Address &address, std::uint16_t port, ConnectDone done);

// Runs on the GUI thread with the socket's handle whenever data is waiting or the peer
// closed or reset the connection, again and again while that lasts.
using Sink = std::function<void(int socket)>;
// Makes the socket non-blocking and attaches sink; false when the handle is unknown.
bool attachNotifier(int socket, Sink sink);

// Runs ready once, on the GUI thread, when the connected socket can take more bytes;
// false when the handle is unknown. Closing the socket silences it.
bool whenWritable(int socket, Sink ready);

// Starts TLS on a connected socket: the handshake with host (a name or an address) runs from
// the event loop once the TLS module is loaded (TlsModule.h; its load never holds up the GUI
// thread), and done runs once, true when it succeeded, never inside this call. From
// then on sendBytes and receive carry the plaintext through the session, and receive gives 0
// at the end of the answer, close_notify or not. False when the handle is unknown.
using TlsDone = std::function<void(bool ok)>;
bool startTls(int socket, const QByteArray &host, TlsDone done);
// Why the socket's TLS session failed, in its handshake or later; Kind::None while it did not.
TlsFailure tlsFailure(int socket);

// Bytes sent, which may be fewer than given, or -1: lastError() tells WSAEWOULDBLOCK
// when the socket could take none just now. A closed peer never raises a signal.
int sendBytes(int socket, const QByteArray &bytes);
// Up to size bytes into buffer: their count, 0 once the peer has closed, -1 on error.
int receive(int socket, char *buffer, int size);
// WSAEWOULDBLOCK when the last failed send or receive found no room or nothing waiting,
// else another code.
int lastError();

// Closes the socket and stops its notifications; unknown handles (0 included) are ignored.
void closeSocket(int socket);

// The port direct connections use: 80, unless a test has set another.
std::uint16_t directPort();

} // namespace Sockets
