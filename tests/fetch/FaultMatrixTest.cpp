#include "fetch/Fetcher.h"
#include "run/CellText.h"
#include "run/GridPainter.h"
#include "run/RunText.h"
#include "support/CellColors.h"
#include "support/FailingRoute.h"
#include "support/PageWords.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Wait.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Fault = HttpTestServer::Fault;
using Reply = HttpTestServer::Reply;

const char *const kAddress = "meine-seite.de";

// The address stands at the very end, so an answer cut in half does not contain it.
QByteArray pageWithAddress(int padding = 200)
{
    return HttpTestServer::okResponse("<html>" + QByteArray(padding, 'x') + kAddress + "</html>");
}

// The address near the start, so the first half of the answer holds it.
QByteArray pageAddressFirst()
{
    return HttpTestServer::okResponse(QByteArray("<html>") + kAddress + QByteArray(400, 'x') + "</html>");
}

// All bytes of a literal, NULs included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

QByteArray withNuls()
{
    return raw("HTTP/1.0 200 OK\r\nX-Padding: a\0b\0\r\nContent-Type: text/html\r\n\r\n")
           + raw("<html>\0\0zero\0bytes\0") + kAddress + raw("</html>\0");
}

enum class Stored { Whole, FirstHalf, Marker };

struct JobCase {
    Reply (*reply)();
    std::uint32_t color;
    Stored stored;
};

struct FaultCase : NamedRow {
    // One job per engine, engines 1, 2, ... with one page each.
    std::vector<JobCase> jobs;
    Route route = Route::Server;
    // One second, two passes: long enough for every quick answer, short for the silent ones.
    std::int32_t sockTimeOut = 100000;
    const char *address = kAddress;
    const char *proxyPort = "";
    // The server sent at least this much on the first connection before the client went.
    qint64 minBytesSent = 0;
    double lookupDelayPasses = 0; // for Route::LookupSlow; negative: the answer never comes
    // Rows whose answer takes real time however short the passes (tens of megabytes, or
    // eighty chunks with a pause after each) run real passes.
    bool realPasses = false;
};

// clang-format off
const FaultCase kFaultCases[] = {
    {"AnswerAtOnce", {{[] { return Reply{pageWithAddress()}; }, Drawn::Green, Stored::Whole}}},
    {"ManySmallChunks",
     {{[] { return Reply{pageWithAddress(4000), Fault::SmallChunks, 0, 50}; }, Drawn::Green, Stored::Whole}},
     Route::Server, 100000, kAddress, "", 0, 0, true},
    {"DelayThenAnswer",
     {{[] { return Reply{pageWithAddress(), Fault::Delay, passesMs(0.6)}; }, Drawn::Green, Stored::Whole}}},
    {"NulBytesInHeaderAndBody", {{[] { return Reply{withNuls()}; }, Drawn::Green, Stored::Whole}}},
    // The address arrives in two reads; the search runs over the whole answer, not per read.
    {"AddressSplitAcrossTwoReads",
     {{[] {
           const QByteArray bytes = pageWithAddress();
           return Reply{bytes, Fault::SplitPause, passesMs(0.2), 0, bytes.indexOf(kAddress) + 6};
       },
       Drawn::Green, Stored::Whole}}},
    {"FiftyMegabytes",
     {{[] { return Reply{pageWithAddress(50 * 1000 * 1000)}; }, Drawn::Green, Stored::Whole}},
     Route::Server, 1000000, kAddress, "", 0, 0, true},
    // HTTP/1.0 has no other end mark than the close: a cut answer is stored as it came.
    {"CloseMidAnswerBeforeTheAddress",
     {{[] { return Reply{pageWithAddress(), Fault::CloseMidAnswer}; }, Drawn::Grey, Stored::FirstHalf}}},
    {"CloseMidAnswerAfterTheAddress",
     {{[] { return Reply{pageAddressFirst(), Fault::CloseMidAnswer}; }, Drawn::Green, Stored::FirstHalf}}},
    // The time limit counts from the request, not from the last byte: a steady drip is cut off.
    {"DripLongerThanTheTimeLimit",
     {{[] { return Reply{pageWithAddress(), Fault::Drip, passesMs(1), 1}; }, Drawn::Red, Stored::Marker}}},
    {"DripWithinTheTimeLimit",
     {{[] { return Reply{"abc", Fault::Drip, passesMs(0.6), 1}; }, Drawn::Green, Stored::Whole}},
     Route::Server, 200000, "bc"},
    {"NeverAnswer", {{[] { return Reply{pageWithAddress(), Fault::NeverAnswer}; }, Drawn::Red, Stored::Marker}}},
    {"CloseWithoutData",
     {{[] { return Reply{QByteArray(), Fault::CloseWithoutData}; }, Drawn::Red, Stored::Marker}}},
    {"ResetMidAnswer", {{[] { return Reply{pageWithAddress(), Fault::Reset}; }, Drawn::Red, Stored::Marker}}},
    {"CloseBeforeReading",
     {{[] { return Reply{pageWithAddress(), Fault::CloseBeforeReading}; }, Drawn::Red, Stored::Marker}}},
    // A long limit, so only the size cap can end it red: the server stops on its own at twice the cap.
    {"EndlessStreamPassesTheCap",
     {{[] { return Reply{pageWithAddress(0), Fault::Endless}; }, Drawn::Red, Stored::Marker}},
     Route::Server, 2000000, kAddress, "", 67108864, 0, true},
    // Two slots fail at once and free up; the fourth job must not wait for the silent one.
    {"ThreeFaultsThenAGoodPageInAFreedSlot",
     {{[] { return Reply{pageWithAddress(), Fault::NeverAnswer}; }, Drawn::Red, Stored::Marker},
      {[] { return Reply{pageWithAddress(), Fault::Reset}; }, Drawn::Red, Stored::Marker},
      {[] { return Reply{QByteArray(), Fault::CloseWithoutData}; }, Drawn::Red, Stored::Marker},
      {[] { return Reply{pageWithAddress()}; }, Drawn::Green, Stored::Whole}}},
    {"Refused", {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}}, Route::Refused},
    {"HostDoesNotResolve",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::Unresolvable},
    // Thirty passes, far longer than the ticks may stop for: a connect that held the window
    // would hold it until the system gave up on the handshake.
    {"ConnectNeverAnswered",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ConnectStalls, 300000},
    {"LookupSlowerThanAPass",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Green, Stored::Whole}},
     Route::LookupSlow, 300000, kAddress, "", 0, 2.4},
    {"LookupSlowerThanTheTimeLimit",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::LookupSlow, 100000, kAddress, "", 0, 8},
    {"LookupNeverAnswers",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::LookupSlow, 100000, kAddress, "", 0, -1},
    {"ProxyUnreachable",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ProxyRefused},
    {"ProxyPortLetters",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ProxyPortText, 100000, kAddress, "abc"},
    {"ProxyPortZero",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ProxyPortText, 100000, kAddress, "0"},
    {"ProxyPortTooLarge",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ProxyPortText, 100000, kAddress, "70000"},
    {"ProxyPortEmpty",
     {{[] { return Reply{pageWithAddress()}; }, Drawn::Red, Stored::Marker}},
     Route::ProxyPortText, 100000, kAddress, ""},
};
// clang-format on

// What each row's cells say, job by job, after "<engine>, Seite 1: ". The wording itself is
// pinned by the painter's tests; here it is the reason that counts.
const QString kOneSecond = CellText::timedOut(100000);
const std::map<std::string, std::vector<QString>> kExpectedTips = {
    {"AnswerAtOnce", {PageWords::FoundInTheText}},
    {"ManySmallChunks", {PageWords::FoundInTheText}},
    {"DelayThenAnswer", {PageWords::FoundInTheText}},
    {"NulBytesInHeaderAndBody", {PageWords::FoundInTheText}},
    {"AddressSplitAcrossTwoReads", {PageWords::FoundInTheText}},
    {"FiftyMegabytes", {PageWords::FoundInTheText}},
    {"CloseMidAnswerBeforeTheAddress", {PageWords::NotFoundWithoutLinks}},
    {"CloseMidAnswerAfterTheAddress", {PageWords::FoundInTheText}},
    {"DripLongerThanTheTimeLimit", {kOneSecond}},
    {"DripWithinTheTimeLimit", {PageWords::FoundInTheText}},
    {"NeverAnswer", {kOneSecond}},
    {"CloseWithoutData", {CellText::ClosedWithoutAnswer}},
    {"ResetMidAnswer", {CellText::ConnectionLost}},
    {"CloseBeforeReading", {CellText::ClosedWithoutAnswer}},
    {"EndlessStreamPassesTheCap", {CellText::AnswerTooLarge}},
    {"ThreeFaultsThenAGoodPageInAFreedSlot",
     {kOneSecond, CellText::ConnectionLost, CellText::ClosedWithoutAnswer, PageWords::FoundInTheText}},
    {"Refused", {CellText::ConnectRefused}},
    {"HostDoesNotResolve", {CellText::NameNotFound}},
    {"ConnectNeverAnswered", {CellText::timedOut(300000)}},
    {"LookupSlowerThanAPass", {PageWords::FoundInTheText}},
    {"LookupSlowerThanTheTimeLimit", {kOneSecond}},
    {"LookupNeverAnswers", {kOneSecond}},
    {"ProxyUnreachable", {CellText::ConnectRefused}},
    {"ProxyPortLetters", {CellText::ProxyPortInvalid}},
    {"ProxyPortZero", {CellText::ProxyPortInvalid}},
    {"ProxyPortTooLarge", {CellText::ProxyPortInvalid}},
    {"ProxyPortEmpty", {CellText::ProxyPortInvalid}},
};

// Rows whose every job failed alike through the proxy: their cells name the proxy first.
const std::set<std::string> kThroughProxy = {"ProxyUnreachable"};

// A server that closes before the request has arrived races the request: the client sees the
// close either as an end without a byte or, once its request has hit the closed socket, as a reset.
const std::map<std::string, QString> kAlsoRightTip = {{"CloseBeforeReading", CellText::ConnectionLost}};

const char *const kEngineNames[] = {"", "Altavista.de", "Google.de", "Fireball.de", "Infoseek.de"};

// Whole answers run to 50 MB: compare without printing them.
void expectBytes(const QByteArray &actual, const QByteArray &expected, int job)
{
    EXPECT_EQ(actual.size(), expected.size()) << "job " << job;
    if (expected.size() <= 4096)
        EXPECT_EQ(actual, expected) << "job " << job;
    else
        EXPECT_TRUE(actual == expected) << "job " << job << ": the bytes differ";
}

struct Dispatch {
    int job;
    int slot;
    std::vector<QByteArray> resultsThen; // JobResult of every job at that moment
};

struct FaultMatrix : ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EndsInItsColourWithTheSlotsFreeAndNothingLeftOpen)
{
    const FaultCase &c = GetParam();
    const int jobs = int(c.jobs.size());
    ASSERT_TRUE(jobs == 1 || jobs == 4);
    RunRig rig;
    std::optional<PassLength> realPasses;
    if (c.realPasses)
        realPasses.emplace(500);

    std::vector<Reply> replies;
    for (const JobCase &job : c.jobs)
        replies.push_back(job.reply());
    if (jobs == 1) {
        // Only the fixed reply can close before the request is read.
        rig.server.setReply(replies[0]);
    } else {
        std::vector<QByteArray> hostLines;
        for (int e = 1; e <= jobs; ++e)
            hostLines.push_back("\r\nHost: " + rig.state.EngineHost[e].toLatin1() + "\r\n");
        rig.server.setHandler([replies, hostLines](const QByteArray &request) {
            for (size_t i = 0; i < hostLines.size(); ++i) {
                if (request.contains(hostLines[i]))
                    return replies[i];
            }
            return Reply{};
        });
    }

    const RouteSetup route(rig, c.route, c.proxyPort, c.lookupDelayPasses < 0 ? -1 : passesMs(c.lookupDelayPasses));
    ASSERT_TRUE(route.ready()) << "the listener's queue did not fill";

    rig.state.SockTimeOut = c.sockTimeOut;
    rig.prepare(QStringLiteral("abc"), QString::fromLatin1(c.address), 1);
    if (jobs == 1)
        rig.tickOnly({1});
    else
        rig.tickOnly({1, 2, 3, 4});
    std::vector<Dispatch> dispatches;
    const DispatchWatch watchDispatch([&](int job, int slot, int) {
        Dispatch d{job, slot, {}};
        for (int j = 0; j <= jobs; ++j)
            d.resultsThen.push_back(rig.state.JobResult(j));
        dispatches.push_back(d);
    });
    // Each job ends with its slot holding nothing: every busy slot holds one start-up
    // and at most one socket, whatever the others do.
    std::vector<int> ends(size_t(jobs) + 1);
    const SlotFreedWatch watchFreed([&](int slot, int job) {
        ++ends[size_t(job)];
        int busy = 0;
        for (int k = 1; k <= kFetchSlots; ++k)
            busy += rig.state.Slot[k].Job != 0 ? 1 : 0;
        EXPECT_EQ(rig.state.Slot[slot].Socket, 0) << "job " << job;
        EXPECT_EQ(Sockets::startupCount(), busy) << "job " << job;
        EXPECT_LE(Sockets::openSocketCount(), busy) << "job " << job;
    });
    // The window stays alive throughout: a timer started before the run keeps firing.
    TickWatch ticks;
    ticks.start(50);
    const int fdsBefore = openFdCount();

    rig.clickStart();
    const qint64 longestGap = ticks.stop();
    // Far below any wait of the rows that stall: a second, where a held window stops it for three.
    EXPECT_LT(longestGap, 1000);

    ASSERT_EQ(rig.state.JobCount, jobs);
    for (int j = 1; j <= jobs; ++j) {
        const JobCase &job = c.jobs[size_t(j - 1)];
        EXPECT_EQ(rig.cellColor(j, 1), job.color) << "job " << j;
        switch (job.stored) {
        case Stored::Whole:
            expectBytes(rig.state.JobResult(j), replies[size_t(j - 1)].bytes, j);
            break;
        case Stored::FirstHalf: {
            const QByteArray &bytes = replies[size_t(j - 1)].bytes;
            expectBytes(rig.state.JobResult(j), bytes.left(bytes.size() / 2), j);
            break;
        }
        case Stored::Marker:
            EXPECT_EQ(rig.state.JobResult(j), JobMarker::Timeout) << "job " << j;
            break;
        }
    }
    // Each cell says why it has its colour.
    const auto tips = kExpectedTips.find(c.name);
    if (tips == kExpectedTips.end()) {
        ADD_FAILURE() << "no expected tool tips for " << c.name;
    } else {
        ASSERT_EQ(int(tips->second.size()), jobs);
        for (int j = 1; j <= jobs; ++j) {
            const QString engine = QString::fromLatin1(kEngineNames[j]);
            QString what = tips->second[size_t(j - 1)];
            if (kThroughProxy.count(c.name))
                what = CellText::throughProxy(QStringLiteral("proxy.test"), rig.state.ProxyPort, what);
            const QString tip = CellText::cell(engine, 1, what);
            const QString shown = rig.window.grid().cellTip(rig.state.EngineRow[j], 1);
            const auto also = kAlsoRightTip.find(c.name);
            if (also == kAlsoRightTip.end() || shown != CellText::cell(engine, 1, also->second)) {
                EXPECT_EQ(shown.toStdString(), tip.toStdString()) << "job " << j;
            }
        }
    }
    for (int k = 1; k <= kFetchSlots; ++k)
        EXPECT_EQ(rig.state.Slot[k].Job, 0) << "slot " << k;
    for (int j = 1; j <= jobs; ++j)
        EXPECT_EQ(ends[size_t(j)], 1) << "job " << j;

    // Every job went out once; none of the failures tells the user anything.
    ASSERT_EQ(int(dispatches.size()), jobs);
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
    const bool reachesServer = c.route == Route::Server
                               || (c.route == Route::LookupSlow && c.jobs[0].stored != Stored::Marker);
    EXPECT_EQ(rig.server.connectionCount(), reachesServer ? jobs : 0);

    if (jobs > 1) {
        const Dispatch &last = dispatches.back();
        int previous = 0;
        for (const Dispatch &d : dispatches) {
            if (&d != &last && d.slot == last.slot)
                previous = d.job;
        }
        ASSERT_NE(previous, 0) << "the last job did not get a slot of an earlier one";
        EXPECT_NE(last.resultsThen[size_t(previous)], JobMarker::Waiting) << "its slot was not free";
        EXPECT_EQ(last.resultsThen[1], JobMarker::Waiting) << "it waited for the silent job's time limit";
    }

    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    ASSERT_TRUE(rig.server.waitUntilIdle());
    if (c.minBytesSent > 0) {
        EXPECT_GT(rig.server.bytesSent(0), c.minBytesSent);
        EXPECT_LT(rig.server.bytesSent(0), HttpTestServer::kEndlessBytes) << "the server stopped, not the client";
    }
    EXPECT_EQ(openFdCount(), fdsBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kFaultCases), RowName());

} // namespace
