/*
 * Steers the sockets layer through guard objects and counts this process's open descriptors for
 * leak checks. Host names go into a table held by the object, while the port and failure switches
 * each sit in an optional guard that a setter replaces.
 */
#include "support/NetSeams.h"

#include "model/RunState.h"

#include <dirent.h>
#include <unistd.h>

#include <string>

NetSeams::NetSeams(std::uint16_t directPort)
{
    port.emplace(directPort);
    startups.emplace(0);
    sends.emplace(false);
    attaches.emplace(false);
}

void NetSeams::mapToLoopback(const QByteArray &name, int delayMs)
{
    hosts.map(name, Sockets::kLoopback, delayMs);
}

void NetSeams::mapUnresolvable(const QByteArray &name)
{
    hosts.map(name, std::nullopt);
}

void NetSeams::mapTo(const QByteArray &name, std::vector<Sockets::Address> addresses)
{
    hosts.map(name, std::move(addresses));
}

void NetSeams::mapEngineHosts(const RunState &state)
{
    for (int e = 1; e <= kEngineCount; ++e)
        mapToLoopback(state.EngineHost[e].toLatin1());
}

void NetSeams::setDirectPort(std::uint16_t directPort)
{
    // emplace destroys the old guard before building the new one. Building first would let the old
    // guard's restore undo the new setting.
    port.emplace(directPort);
}

void NetSeams::failStartups(int code)
{
    startups.emplace(code);
}

void NetSeams::failSends()
{
    sends.emplace(true);
}

void NetSeams::failAttaches()
{
    attaches.emplace(true);
}

// Includes the descriptor opendir itself holds, so compare two counts instead of relying on one.
// Returns -1 if the directory cannot be opened.
int openFdCount()
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count;
}

int openSocketFdCount()
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // readlink adds no terminator, hence the length. A socket's link reads like
        // "socket:[12345]". A descriptor closed by another thread meanwhile gives an error and is
        // skipped.
        if (n > 0 && std::string(target, size_t(n)).rfind("socket:", 0) == 0)
            ++count;
    }
    closedir(dir);
    return count;
}
