// A list of terms run in the window against a local server: one run per term, in order, each
// as Start makes it, with the pause between two terms held by the test.
#include "run/RunText.h"
#include "settings/TermListFormat.h"
#include "shell/frmZLVTesting.h"
#include "support/HistoryFile.h"
#include "support/RowName.h"
#include "support/RunRig.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace {

const TermList kList{{QStringLiteral("gartenbau"), QStringLiteral("gartenmöbel"), QStringLiteral("teichbau")},
                     {QStringLiteral("www.kunde.de"), QStringLiteral("www.rivale.de")},
                     10};

// The list's rig: two engines of one page each, every page holding the own address.
struct ListRig {
    ListRig()
    {
        rig.setPages(1);
        rig.tickOnly({1, 2});
        rig.setAddress(QStringLiteral("www.andere.de"));
    }

    // What the window shows as a run hands out its first job.
    std::string runLine() const
    {
        return "run " + rig.window.queryText().toStdString() + " | " + rig.window.addressText().toStdString() + " | "
               + frmZLVTesting::rivals(rig.window).join(QLatin1Char(',')).toStdString() + " | "
               + rig.window.statusText().toStdString();
    }

    // The runs in the history file: term and ending.
    std::vector<std::string> runs()
    {
        frmZLVTesting::history(rig.window).finish(10000);
        HistoryFile file(rig.seams.folder() + QStringLiteral("/verlauf.sqlite"));
        std::vector<std::string> kept;
        for (const QVariantList &row : file.rows(QStringLiteral("SELECT address, term, ending FROM runs ORDER BY id")))
            kept.push_back(row[0].toString().toStdString() + " " + row[1].toString().toStdString() + " "
                           + row[2].toString().toStdString());
        return kept;
    }

    // Lets the list go on after its pause: the next run happens inside.
    void endPause()
    {
        ASSERT_TRUE(resume);
        log.push_back("resume");
        std::exchange(resume, nullptr)();
    }

    RunRig rig{[](const QByteArray &) { return HttpTestServer::Reply{HttpTestServer::okResponse("www.kunde.de")}; }};
    std::vector<std::string> log;
    std::function<void()> resume;
    std::function<void(int job)> onDispatch;
    DispatchWatch dispatches{[this](int job, int, int) {
        if (job == 1)
            log.push_back(runLine());
        if (onDispatch)
            onDispatch(job);
    }};
    ListPauseHold pauses{[this](int seconds, std::function<void()> goOn) {
        log.push_back("pause " + std::to_string(seconds) + " | " + rig.window.statusText().toStdString());
        resume = std::move(goOn);
    }};
};

TEST(TermListRun, RunsEveryTermInTurnWithThePauseBetweenAndStartIgnored)
{
    ListRig list;
    frmZLVTesting::startList(list.rig.window, kList);
    EXPECT_TRUE(frmZLVTesting::listRunning(list.rig.window));
    ASSERT_TRUE(pumpUntil([&] { return bool(list.resume); }, 60000));
    // Start during the pause runs nothing: the list starts its runs itself.
    list.rig.window.findChild<QPushButton *>(QStringLiteral("butStart"))->click();
    list.endPause();
    ASSERT_TRUE(list.resume) << "no second pause";
    list.endPause();
    EXPECT_FALSE(list.resume);
    EXPECT_FALSE(frmZLVTesting::listRunning(list.rig.window));

    EXPECT_EQ(list.log,
              (std::vector<std::string>{
                  "run gartenbau | www.kunde.de | www.rivale.de | Begriff 1 von 3 – www.altavista.de angefordert",
                  "pause 10 | Begriff 1 von 3 – Pause von 10 s vor dem nächsten Begriff", "resume",
                  "run gartenmöbel | www.kunde.de | www.rivale.de | Begriff 2 von 3 – www.altavista.de angefordert",
                  "pause 10 | Begriff 2 von 3 – Pause von 10 s vor dem nächsten Begriff", "resume",
                  "run teichbau | www.kunde.de | www.rivale.de | Begriff 3 von 3 – www.altavista.de angefordert"}));
    // Each term's pages serve the competitor too: its run follows the own address's.
    EXPECT_EQ(list.runs(), (std::vector<std::string>{"www.kunde.de gartenbau 1", "www.rivale.de gartenbau 1",
                                                     "www.kunde.de gartenmöbel 1", "www.rivale.de gartenmöbel 1",
                                                     "www.kunde.de teichbau 1", "www.rivale.de teichbau 1"}));
    // One box for the list, none for each run.
    EXPECT_EQ(list.rig.messageCount(RunText::Finished), 0);
    EXPECT_EQ(list.rig.messageCount(QStringLiteral("Begriffsliste beendet: 3 von 3 Begriffen abgefragt.")), 1);
    EXPECT_EQ(list.rig.window.statusText(), QStringLiteral("Abfrage beendet. Alle Suchmaschinen eingelesen."));
    EXPECT_TRUE(frmZLVTesting::rivals(list.rig.window).isEmpty());
}

struct Ending : NamedRow {
    // Done in the second run, at its first job.
    std::function<void(RunRig &)> act;
    std::vector<std::string> runs;
    int listMessages; // the box at the list's end
};

class TermListEnd : public ::testing::TestWithParam<Ending>
{};

TEST_P(TermListEnd, InTheSecondRunEndsTheListAfterIt)
{
    const Ending &row = GetParam();
    ListRig list;
    list.onDispatch = [&](int job) {
        if (job == 1 && list.rig.window.queryText() == QStringLiteral("gartenmöbel"))
            row.act(list.rig);
    };
    frmZLVTesting::startList(list.rig.window, kList);
    ASSERT_TRUE(pumpUntil([&] { return bool(list.resume); }, 60000));
    list.endPause();
    EXPECT_FALSE(list.resume) << "a pause after the second run";
    EXPECT_FALSE(frmZLVTesting::listRunning(list.rig.window));
    EXPECT_EQ(list.runs(), row.runs);
    EXPECT_EQ(list.rig.messageCount(QStringLiteral("Begriffsliste beendet: 2 von 3 Begriffen abgefragt.")),
              row.listMessages);
}

INSTANTIATE_TEST_SUITE_P(Rows, TermListEnd,
                         ::testing::Values(Ending{{"Stop"},
                                                  [](RunRig &rig) { rig.clickStop(); },
                                                  {"www.kunde.de gartenbau 1", "www.rivale.de gartenbau 1",
                                                   "www.kunde.de gartenmöbel 2", "www.rivale.de gartenmöbel 2"},
                                                  1},
                                           Ending{{"WindowClosed"},
                                                  [](RunRig &rig) { rig.window.close(); },
                                                  {"www.kunde.de gartenbau 1", "www.rivale.de gartenbau 1",
                                                   "www.kunde.de gartenmöbel 3", "www.rivale.de gartenmöbel 3"},
                                                  0}),
                         RowName());

TEST(TermListRun, StopInThePauseEndsTheListAtOnce)
{
    ListRig list;
    frmZLVTesting::startList(list.rig.window, kList);
    ASSERT_TRUE(pumpUntil([&] { return bool(list.resume); }, 60000));
    list.rig.clickStop();
    EXPECT_FALSE(frmZLVTesting::listRunning(list.rig.window));
    EXPECT_EQ(list.rig.messageCount(QStringLiteral("Begriffsliste beendet: 1 von 3 Begriffen abgefragt.")), 1);
    // The pause's end after the Stop starts nothing.
    list.endPause();
    EXPECT_EQ(list.log.size(), 3u);
    EXPECT_EQ(list.runs(), (std::vector<std::string>{"www.kunde.de gartenbau 1", "www.rivale.de gartenbau 1"}));
}

} // namespace
