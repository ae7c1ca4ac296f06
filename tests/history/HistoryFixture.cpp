/*
 * Fills a history file with five known runs and fixes the time zone in which the tests show their
 * times. Each run starts as a sampleRun, gets its results from setFound or setFailed and is then
 * stored with addRun, whose id is kept for the caller.
 */
#include "HistoryFixture.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <time.h>

namespace {

// The windows show local times; the expected texts are those of Berlin, whatever the machine's zone.
class BerlinTime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The C library takes up the changed TZ on tzset.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
};

// Registered during static initialisation, before the tests run; GoogleTest then owns the object.
// The variable exists only for this call.
[[maybe_unused]] const ::testing::Environment *const kBerlin = ::testing::AddGlobalTestEnvironment(new BerlinTime);

} // namespace

HistoryIds fillThreePairs(const QString &path)
{
    createHistoryFile(path);
    const QList<EngineRecord> both{{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/")},
                                   {5, QStringLiteral("Excite.de"), QStringLiteral("http://www.excite.de/")}};
    const QString kunde = QStringLiteral("www.kunde.de");
    HistoryIds ids;
    RunRecord first = sampleRun(kunde, kGarden, QStringLiteral("2026-12-01T10:00:00.000Z"), both, 2);
    setFound(first, 2, 1, 7, 7, QStringLiteral("http://www.kunde.de/a"));
    ids.first = addRun(path, first);
    RunRecord second = sampleRun(kunde, kGarden, QStringLiteral("2026-12-08T10:00:00.000Z"), both, 2);
    setFound(second, 2, 1, 4, 4, QStringLiteral("http://www.kunde.de/a"));
    setFound(second, 5, 2, 3, 13, QStringLiteral("http://www.kunde.de/b"));
    // The one run here given the ending Stopped.
    second.ending = RunEnding::Stopped;
    ids.second = addRun(path, second);
    RunRecord third = sampleRun(kunde, kGarden, QStringLiteral("2026-12-15T10:00:00.000Z"), both, 2);
    setFound(third, 2, 2, 1, 11, QStringLiteral("http://www.kunde.de/c"));
    setFound(third, 5, 1, 2, 2, QStringLiteral("http://www.kunde.de/b"));
    ids.third = addRun(path, third);

    // Stored after the run of 15 December although it started on the 12th, so the order of storing
    // is not the order of time.
    RunRecord anders = sampleRun(QStringLiteral("www.anders.de"), kGarden, QStringLiteral("2026-12-12T10:00:00.000Z"),
                                 {both[1]}, 2);
    setFailed(anders, 5, 1, QStringLiteral("Verbindung abgelehnt"));
    ids.anders = addRun(path, anders);

    RunRecord sofa = sampleRun(kunde, kSofa, QStringLiteral("2026-12-10T10:00:00.000Z"), {both[0]}, 1);
    setFound(sofa, 2, 1, 3, 3, QStringLiteral("http://www.kunde.de/sofa"));
    ids.sofa = addRun(path, sofa);
    return ids;
}
