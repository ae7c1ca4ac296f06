#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <array>
#include <optional>
#include <string>

namespace {

using Fault = HttpTestServer::Fault;

// How the one job of the run (Altavista.de, page 1) fails.
enum class Failure { Refused, NameNotFound, NoNotification, SendFails, Lost, ClosedEmpty, ProxyPortText, Silent };

struct FailureCase : NamedRow {
    Failure failure;
    const char *tip; // UTF-8
};

// What the user sees of the job's cell at one moment: its colour value, its pixels, its words.
struct Seen {
    // An empty value compares unequal to 255u, so a cell without any colour fails the check too.
    std::optional<std::uint32_t> color;
    std::array<int, 3> rgb{};
    std::string tip;
};

// grab() renders the window on the spot, so the picture shows the present state even if no paint
// event has run yet. visualRect() answers in viewport coordinates, which is why the centre is
// mapped to the window before the pixel is read.
Seen look(RunRig &rig, int row, int col)
{
    FlexGrid &grid = rig.window.grid();
    const QImage image = rig.window.grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    const QColor c = image.pixelColor(grid.viewport()->mapTo(&rig.window, cell.center()));
    return {grid.cellBackColor(row, col), {c.red(), c.green(), c.blue()}, grid.cellTip(row, col).toStdString()};
}

struct FailedJob : ::testing::TestWithParam<FailureCase> {};

// The cell turns red when the job fails, not when the next job goes out or the run ends: the
// slot-freed observer looks at the rendered window right after the failure, inside the same
// event, before the run loop's next pass could paint anything.
TEST_P(FailedJob, TurnsItsCellRedAtOnce)
{
    const FailureCase &c = GetParam();
    RunRig rig;
    const RefusingPort refusing;
    // 100000 is one second, the figure the tip of the Silent case names.
    rig.state.SockTimeOut = 100000;
    switch (c.failure) {
    case Failure::Refused:
        rig.net.setDirectPort(refusing.port());
        break;
    case Failure::NameNotFound:
        rig.net.mapUnresolvable("www.altavista.de");
        break;
    case Failure::NoNotification:
        rig.net.failAttaches();
        break;
    case Failure::SendFails:
        rig.net.failSends();
        break;
    case Failure::Lost:
        rig.server.setReply({HttpTestServer::okResponse(QByteArray(4000, 'x')), Fault::Reset});
        break;
    case Failure::ClosedEmpty:
        rig.server.setReply({QByteArray(), Fault::CloseWithoutData});
        break;
    case Failure::ProxyPortText:
        // The proxy's name resolves, so only the port text "abc" can make this case fail.
        rig.net.mapToLoopback("proxy.test");
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QStringLiteral("abc");
        break;
    case Failure::Silent:
        rig.server.setReply({QByteArray(), Fault::NeverAnswer});
        break;
    }
    // The cell needs its final place on a laid-out window before look() can find its pixel.
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {1});
    std::optional<Seen> atFailure;
    const SlotFreedWatch watchFreed([&](int, int job) {
        if (job == 1)
            atFailure = look(rig, rig.state.EngineRow[1], 1);
    });

    rig.clickStart();

    // Every kind of failure stores this same marker; only the tip tells them apart.
    ASSERT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    ASSERT_TRUE(atFailure.has_value()) << "the job's slot was never freed";
    // Red sits in the lowest byte of the colour value, so 255 is the same colour as the pixel
    // {255, 0, 0} below.
    EXPECT_EQ(atFailure->color, 255u);
    EXPECT_EQ(atFailure->rgb, (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(atFailure->tip, c.tip);
}

// The tips are spelled out here, so a changed word in the program fails the test.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedJob,
    ::testing::Values(
        FailureCase{"Refused", Failure::Refused, "Altavista.de, Seite 1: Verbindung abgelehnt"},
        FailureCase{"NameNotFound", Failure::NameNotFound, "Altavista.de, Seite 1: Name nicht gefunden"},
        FailureCase{"Unreachable", Failure::NoNotification, "Altavista.de, Seite 1: Verbindung nicht möglich"},
        FailureCase{"SendFails", Failure::SendFails, "Altavista.de, Seite 1: Anfrage konnte nicht gesendet werden"},
        FailureCase{"LostMidAnswer", Failure::Lost, "Altavista.de, Seite 1: Verbindung abgebrochen"},
        FailureCase{"ClosedWithoutAnswer", Failure::ClosedEmpty,
                    "Altavista.de, Seite 1: Verbindung ohne Antwort geschlossen"},
        FailureCase{"ProxyPortNoNumber", Failure::ProxyPortText, "Altavista.de, Seite 1: Proxy-Port ungültig"},
        FailureCase{"TimeLimitPassed", Failure::Silent,
                    "Altavista.de, Seite 1: keine Antwort innerhalb von 1 Sekunde"}),
    RowName());

} // namespace
