#pragma once

#include "system/Sockets.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// Switches of the sockets layer for tests only; the tests' support code sets each through a
// guard that undoes it. Each setter returns the value it replaces.
namespace Sockets {

// Maps a name to its addresses, in the order a lookup gives them, or with none to "does not
// resolve". The answer comes delayMs after the lookup starts, from the event loop like a real
// one; with a negative delay it never comes.
void setHostAddresses(const QByteArray &name, std::vector<Address> addresses, int delayMs = 0);
// The same for one IPv4 address (host order), or for none.
void setHostAddress(const QByteArray &name, std::optional<std::uint32_t> address, int delayMs = 0);
// The host table as a whole, for a guard to take out and put back.
struct HostEntry {
    std::vector<Address> addresses;
    int delayMs = 0;
};
using HostMap = std::map<QByteArray, HostEntry>; // by lower-case name
HostMap setHostTable(HostMap hosts);
// Strict: names missing from the table fail without any lookup. Numeric addresses
// still take the real path, which for them asks no one.
bool setStrictHostTable(bool strict);
// The port direct connections use; 80 restores the default.
std::uint16_t setDirectPort(std::uint16_t port);
// Makes every WSAStartup fail with code; 0 restores normal start-ups.
int setStartupFailure(int code);
// Makes every send fail as if the peer had gone.
bool setSendFailure(bool fail);
// Gives every new socket a send buffer of about this many bytes (the system has a floor of
// its own); 0 leaves the system's size.
int setSendBufferSize(int bytes);
// Makes every attachNotifier fail, as when the system has no room for another watch.
bool setAttachFailure(bool fail);

// What the layer holds, for tests to see that everything was given back.
// Start-ups not yet taken back.
int startupCount();
// Lookups started and neither answered nor cancelled.
int pendingLookupCount();
bool isOpen(int socket);
int openSocketCount();

} // namespace Sockets
