#include "run/RunText.h"
#include "support/CellColors.h"
#include "support/FailingRoute.h"
#include "support/RunRig.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {

QLabel *statusPart(frmZLV &window, const char *name)
{
    auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
}

// The whole text stands in its label.
void expectWhole(QLabel *label)
{
    ASSERT_NE(label, nullptr);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
        << label->objectName().toStdString() << ": " << label->text().toStdString();
}

// Google's pages hold the address, Fireball's answer 502, Altavista's host does not resolve,
// Infoseek's pages lack the address: two pages each.
TEST(RunProgress, CountsTheJobsBesideTheStatusTextAndSumsTheRunUpAtItsEnd)
{
    RunRig rig([](const QByteArray &request) {
        if (request.contains("Host: www.google.de"))
            return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">")};
        if (request.contains("Host: www.fireball.de"))
            return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 502 Bad Gateway\r\n\r\n")};
        return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nnichts")};
    });
    rig.net.mapUnresolvable("www.altavista.de");
    rig.prepare(QStringLiteral("kaffee"), QStringLiteral("www.kunde.de"), 2, {1, 2, 3, 4});
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    struct Seen {
        QString progress;
        QString status;
    };
    std::vector<Seen> seen;
    const DispatchWatch watch([&](int, int, int) {
        seen.push_back({rig.window.progressText(), rig.window.statusText()});
    });

    rig.clickStart();

    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.front().progress, QStringLiteral("0 von 8"));
    const QRegularExpression shape(QStringLiteral("^([0-8]) von 8$"));
    int before = 0;
    for (const Seen &s : seen) {
        const QRegularExpressionMatch match = shape.match(s.progress);
        ASSERT_TRUE(match.hasMatch()) << s.progress.toStdString();
        const int done = match.captured(1).toInt();
        EXPECT_GE(done, before) << s.progress.toStdString();
        before = done;
        // The designed text stays where it was.
        EXPECT_TRUE(s.status.endsWith(QStringLiteral(" angefordert"))) << s.status.toStdString();
    }
    // Three slots: the last dispatch finds at least five jobs of the eight done.
    EXPECT_GE(before, 5);
    EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.window.progressText(), QStringLiteral("2 gefunden · 2 nicht gefunden · 4 fehlgeschlagen"));
    // As the user sees it, once the status bar has laid the new text out.
    QCoreApplication::processEvents();
    expectWhole(statusPart(rig.window, "sbrZLVText"));
    expectWhole(statusPart(rig.window, "sbrZLVProgress"));
}

// Every job refused by the proxy: each cell says it was the proxy.
TEST(RunProgress, AProxyThatRefusesEveryJobIsNamedInEveryCell)
{
    RunRig rig;
    const RouteSetup route(rig, Route::ProxyRefused);
    rig.prepare(QStringLiteral("kaffee"), QStringLiteral("www.kunde.de"), 2, {2, 5});
    rig.clickStart();

    const QString port = rig.state.ProxyPort;
    ASSERT_FALSE(port.isEmpty());
    for (int engine : {2, 5}) {
        for (int page = 1; page <= 2; ++page) {
            EXPECT_EQ(rig.cellColor(engine, page), Drawn::Red);
            const QString engineName = engine == 2 ? QStringLiteral("Google.de") : QStringLiteral("Excite.de");
            EXPECT_EQ(rig.window.grid().cellTip(rig.state.EngineRow[engine], page),
                      QStringLiteral("%1, Seite %2: Proxy proxy.test:%3: Verbindung abgelehnt")
                          .arg(engineName)
                          .arg(page)
                          .arg(port));
        }
    }
    EXPECT_EQ(rig.window.progressText(), QStringLiteral("0 gefunden · 0 nicht gefunden · 4 fehlgeschlagen"));
}

} // namespace

namespace {

// Stopped once the third job is out, none answered: the summary counts the four left open.
TEST(RunProgress, TheSummaryAfterStopCountsTheJobsLeftOpen)
{
    RunRig rig;
    rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer});
    rig.prepare(QStringLiteral("kaffee"), QStringLiteral("www.kunde.de"), 1, {1, 2, 3, 4});
    const DispatchWatch watch([&](int job, int, int) {
        if (job == 3)
            rig.clickStop();
    });
    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 4);
    EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.window.progressText(),
              QStringLiteral("0 gefunden · 0 nicht gefunden · 0 fehlgeschlagen · 4 nicht beendet"));
}

} // namespace
