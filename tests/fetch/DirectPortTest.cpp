#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/EngineBoxes.h"
#include "support/HttpTestServer.h"
#include "support/SeamGuards.h"
#include "support/Seams.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Without a proxy a run talks to each engine on the port of the web, 80; no test seam sets the
// port here. The test server takes port 80 of 127.0.0.1 (the tests run as root), and the host
// table points Google's name at it. Only this test may use that port: a second one would race it.
TEST(DirectPort, WithoutAProxyTheRunAsksTheEngineOnPort80)
{
    HttpTestServer server(
        [](const QByteArray &) {
            return HttpTestServer::Reply{HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">")};
        },
        HttpTestServer::Loopback::IPv4, 80);
    ASSERT_EQ(server.port(), 80) << "port 80 of 127.0.0.1 is taken by another program; this test needs it free";
    const StrictHostTable strict(true);
    HostTable hosts;
    hosts.map("www.google.de", Sockets::kLoopback);
    Seams seams;
    frmZLV window;
    RunState &state = frmZLVTesting::runState(window);
    state.UpdateChecked = 1;
    ASSERT_TRUE(state.ProxyServer.isEmpty());
    seams.messages.clear();

    window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(QStringLiteral("Gartenbau"));
    window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(QStringLiteral("www.kunde.de"));
    window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(0);
    for (int e = 1; e <= 8; ++e)
        window.findChild<QCheckBox *>(engineBoxName(e))->setChecked(e == 2);
    window.findChild<QPushButton *>(QStringLiteral("butStart"))->click();

    ASSERT_TRUE(server.waitUntilIdle());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "nothing came to port 80";
    EXPECT_EQ(requests[0].toStdString(), "GET /search?q=Gartenbau&hl=de&csr= HTTP/1.0\r\n"
                                         "Host: www.google.de\r\n"
                                         "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n"
                                         "Proxy-Connection: Keep-Alive\r\n"
                                         "\r\n");
    EXPECT_EQ(window.grid().cellBackColor(state.EngineRow[2], 1), Drawn::Green);
    EXPECT_EQ(state.jobFailure(1), JobFailure::None);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, RunText::Finished);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

} // namespace
