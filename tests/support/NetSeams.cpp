#include "support/NetSeams.h"

#include "run/RunState.h"

#include <dirent.h>

NetSeams::NetSeams(std::uint16_t directPort)
    : port(directPort)
{
}

NetSeams::~NetSeams()
{
    // Switches some tests still set by hand.
    Sockets::setStartupFailure(0);
    Sockets::setSendFailure(false);
}

void NetSeams::mapToLoopback(const QByteArray &name)
{
    hosts.map(name, Sockets::kLoopback);
}

void NetSeams::mapUnresolvable(const QByteArray &name)
{
    hosts.map(name, std::nullopt);
}

void NetSeams::mapEngineHosts(const RunState &state)
{
    for (int e = 1; e <= kEngineCount; ++e)
        mapToLoopback(state.EngineHost[e].toLatin1());
}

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
