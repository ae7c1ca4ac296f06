#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/SeamGuards.h"
#include "support/Spoken.h"
#include "support/TestCertificates.h"
#include "support/TestFiles.h"
#include "support/TlsTestServer.h"
#include "system/Sockets.h"
#include "system/TlsSessionTesting.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace {

constexpr char kHost[] = "www.beispiel.de";
const QByteArray kPage = "<a href=\"http://www.kunde.de/\">";

// Google.de's first page over https from the TLS server, its second over http from the rig's
// server, as the built-in row has it.
struct MixedRun {
    explicit MixedRun(std::uint16_t tlsPort)
        : rig([](const QByteArray &) { return HttpTestServer::Reply{HttpTestServer::okResponse(kPage)}; })
    {
        rig.state.EngineTable[2][2] = QStringLiteral("https://www.beispiel.de:%1/suche?q=##query##").arg(tlsPort);
        rig.net.mapToLoopback(kHost);
        rig.state.SockTimeOut = 1000000; // ten seconds, far above what a run takes here
        rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 2, {2});
    }

    // What the user reads in the cell's tip and a screen reader hears.
    std::string said(int page)
    {
        const std::string tip = rig.window.grid().cellTip(1, page).toStdString();
        EXPECT_EQ(spoken(rig.window.grid(), 1, page), tip);
        return tip;
    }

    RunRig rig;
};

const std::string kHttpFound =
    "Google.de, Seite 2: Adresse gefunden, Platz 1: http://www.kunde.de/\n1 Ergebnis auf der "
    "Seite";

void expectNothingLeft()
{
    EXPECT_EQ(TlsSessionTesting::liveSessionCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

struct UnloadableCase : NamedRow {
    // Puts the module's file into folder, or not; returns the file to load, empty for the
    // program's own places.
    QString (*make)(const QString &folder);
    // What the https cell says, %1 the folder, %2 the test program's folder, %3 the library
    // folder beside it; for Qt's own reason, a start and an end.
    const char *start;
    const char *end;
};

struct UnloadableTls : ::testing::TestWithParam<UnloadableCase> {};

// The https job fails red and says why; the http job is answered as ever, and nothing of the
// request reaches the TLS server.
TEST_P(UnloadableTls, HttpsJobsFailAndSayWhyWhileHttpWorks)
{
    const UnloadableCase &c = GetParam();
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({HttpTestServer::okResponse(kPage)});
    const QTemporaryDir folder;
    const TlsModuleFile module(c.make(folder.path()));
    MixedRun run(server.port());
    run.rig.clickStart();

    const QString program = QCoreApplication::applicationDirPath();
    const QString library = QFileInfo(program).absolutePath() + QStringLiteral("/lib/zelvano-tavolin");
    auto filled = [&](const char *text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%1"), folder.path())
            .replace(QStringLiteral("%2"), program)
            .replace(QStringLiteral("%3"), library)
            .toStdString();
    };
    EXPECT_EQ(run.rig.cellColor(2, 1), Drawn::Red);
    const std::string said = run.said(1);
    const std::string start = "Google.de, Seite 1: HTTPS nicht verfügbar: " + filled(c.start);
    EXPECT_EQ(said.substr(0, start.size()), start);
    const std::string end = filled(c.end);
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), end.size())), end) << said;
    EXPECT_EQ(run.rig.cellColor(2, 2), Drawn::Green);
    EXPECT_EQ(run.said(2), kHttpFound);
    ASSERT_TRUE(server.waitUntilServed(1));
    EXPECT_FALSE(server.connections()[0].handshake);
    EXPECT_TRUE(server.connections()[0].request.isEmpty());
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, UnloadableTls,
    ::testing::Values(
        UnloadableCase{{"Missing"},
                       [](const QString &folder) { return folder + QStringLiteral("/fehlt/zelvano-tls.so"); },
                       "zelvano-tls.so wurde nicht gefunden (gesucht in %1/fehlt)",
                       ""},
        // The program's own places: beside it, and its library folder.
        UnloadableCase{{"MissingFromTheProgramsPlaces"},
                       [](const QString &) { return QString(); },
                       "zelvano-tls.so wurde nicht gefunden (gesucht in %2, %3)",
                       ""},
        UnloadableCase{{"NoLibrary"},
                       [](const QString &folder) {
                           writeFile(folder + QStringLiteral("/zelvano-tls.so"), "kein Programmteil\n");
                           return folder + QStringLiteral("/zelvano-tls.so");
                       },
                       "%1/zelvano-tls.so lässt sich nicht laden (",
                       ")"},
        UnloadableCase{{"OtherVersion"},
                       [](const QString &) { return QStringLiteral(ZLV_OTHER_VERSION_TLS); },
                       ZLV_OTHER_VERSION_TLS " gehört zu einer anderen Version des Programms",
                       ""}),
    RowName());

// A module put in place after a run that missed it serves the next run, without a restart.
TEST(TlsModuleLoad, TheNextRunLoadsAModuleThatWasMissing)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({HttpTestServer::okResponse(kPage)});
    const QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/zelvano-tls.so");
    const TlsModuleFile module(file);
    MixedRun run(server.port());
    run.rig.clickStart();
    EXPECT_EQ(run.rig.cellColor(2, 1), Drawn::Red);

    ASSERT_TRUE(QFile::copy(QStringLiteral(ZLV_TLS_MODULE), file));
    run.rig.clickStart();
    EXPECT_EQ(run.rig.cellColor(2, 1), Drawn::Green);
    EXPECT_EQ(run.said(1), "Google.de, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 "
                           "Ergebnis auf der Seite");
    expectNothingLeft();
}

} // namespace
