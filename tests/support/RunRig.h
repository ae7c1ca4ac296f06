#pragma once

#include "shell/frmZLV.h"
#include "support/HttpTestServer.h"
#include "support/NetSeams.h"
#include "support/Seams.h"
#include "support/Wait.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

// The main window wired to a local test server: every engine host resolves to
// 127.0.0.1 and direct connections go to the server's port.
struct RunRig {
    // A server on ::1 leaves the engine hosts at 127.0.0.1 all the same.
    explicit RunRig(HttpTestServer::Handler handler = {},
                    HttpTestServer::Loopback serverOn = HttpTestServer::Loopback::IPv4);
    // Lets beforeStart put files into the program folder before the window loads.
    RunRig(HttpTestServer::Handler handler, const std::function<void(const QString &folder)> &beforeStart,
           HttpTestServer::Loopback serverOn = HttpTestServer::Loopback::IPv4);

    void setQuery(const QString &text);
    void setAddress(const QString &text);
    void setPages(int pages);
    // Ticks exactly these engines (1..8).
    void tickOnly(std::initializer_list<int> engines);
    // All four at once: the usual set-up of a run.
    void prepare(const QString &query, const QString &address, int pages,
                 std::initializer_list<int> engines = {1, 2, 3, 4, 5, 6, 7, 8});
    // Clicks Start; returns when the whole run is over, the links of its answers are read and
    // the run is in the history file.
    void clickStart();
    // Every job goes through the proxy setting, at the server's port: Google.de's host
    // resolves no more and direct connections are refused. A name as proxy resolves to
    // 127.0.0.1; an address, bracketed or not, is taken as it stands.
    void throughProxyOnly(const QString &proxy);
    void clickStop();

    std::optional<std::uint32_t> cellColor(int engine, int page);
    int messageCount(const QString &text) const;

    Seams seams;
    bool folderReady; // beforeStart has run
    HttpTestServer server;
    NetSeams net;
    frmZLV window;
    RunState &state;
    // Where direct connections go once a run may only use the proxy: nothing answers there.
    std::optional<RefusingPort> refusedDirect;
};
