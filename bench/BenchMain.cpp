// Measures the run's pacing, the receive path, grid painting and peak memory, each as a
// ratio against a figure taken side by side in the same run, and prints one table.
#include "platform/FlexGrid.h"
#include "platform/Memory.h"
#include "platform/Sockets.h"
#include "run/GridPainter.h"
#include "run/RunDriver.h"
#include "run/RunState.h"
#include "shell/Application.h"
#include "support/RunRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <vector>

namespace {

constexpr double kPacingMinimumSeconds = 7.5; // 14 dispatch passes + 1 drain pass of 0.5 s

struct Row {
    QString figure;
    QString measured;
    QString goal;
    bool met;
};

QByteArray bodyOf(qsizetype size, char fill)
{
    QByteArray body(size, fill);
    for (qsizetype i = 0; i < size; i += 79)
        body[i] = '\n';
    return body;
}

// Seconds from the Start click to the completion message of a 40-job run.
double timeFortyJobRun(qsizetype bodySize)
{
    const QByteArray reply = HttpTestServer::okResponse(bodyOf(bodySize, 'a') + "www.kunde.de");
    RunRig rig([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
    rig.setQuery(QStringLiteral("Gartenbau"));
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.setPages(5);
    rig.state.UpdateChecked = 1;
    QElapsedTimer clock;
    double seconds = 0;
    MsgBox::setHandler([&](const MsgBox::Request &request) {
        if (request.text == QStringLiteral("Abfrage beendet."))
            seconds = clock.nsecsElapsed() / 1e9;
        return MsgBox::Answer::Ok;
    });
    clock.start();
    rig.clickStart();
    return seconds;
}

// Seconds one fetch slot takes to collect a whole answer of the given size.
double timeOneAnswer(RunRig &rig)
{
    FetchSlot &slot = rig.state.Slot[1];
    slot.Job = 1;
    slot.ReceiveBuffer.clear();
    QElapsedTimer clock;
    clock.start();
    rig.window.runDriver().fetcher().SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("search"));
    while (slot.Job != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return clock.nsecsElapsed() / 1e9;
}

double timeCurl(std::uint16_t port)
{
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("http://127.0.0.1:%1/search").arg(port)});
    curl.waitForFinished(60000);
    return clock.nsecsElapsed() / 1e9;
}

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

template <typename F>
double bestOf(int runs, F &&measure)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, measure());
    return best;
}

QString fmt(double value, int digits = 2)
{
    return QString::number(value, 'f', digits);
}

Row pacingRow()
{
    const double seconds = timeFortyJobRun(2000);
    const double ratio = seconds / kPacingMinimumSeconds;
    return {QStringLiteral("40-job run / pacing minimum (7.5 s)"),
            QStringLiteral("%1 s / 7.5 s = %2").arg(fmt(seconds), fmt(ratio, 3)), QStringLiteral("<= 1.05"),
            ratio <= 1.05};
}

Row receiveRow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
        return {QStringLiteral("20 MB answer: slot / curl"), QStringLiteral("curl missing"), QStringLiteral("<= 1.5"),
                false};
    const QByteArray reply = HttpTestServer::okResponse(bodyOf(20 * 1024 * 1024, 'b'));
    RunRig rig([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
    double slot = 0;
    double curl = 0;
    // Interleaved, best of five each, so both see the same machine load.
    slot = 1e300;
    curl = 1e300;
    for (int i = 0; i < 5; ++i) {
        slot = std::min(slot, timeOneAnswer(rig));
        curl = std::min(curl, timeCurl(rig.server.port()));
    }
    const double ratio = slot / curl;
    return {QStringLiteral("20 MB answer: slot / curl"),
            QStringLiteral("%1 ms / %2 ms = %3").arg(fmt(slot * 1000, 1), fmt(curl * 1000, 1), fmt(ratio)),
            QStringLiteral("<= 1.5"), ratio <= 1.5};
}

std::vector<Row> paintRows()
{
    RunState state;
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
    for (int e = 1; e <= 8; ++e) {
        grid.addItem(QStringLiteral("e%1").arg(e));
        state.EngineEnabled[e] = 1;
        state.EngineRow[e] = e;
    }
    for (int j = 1; j <= 40; ++j) {
        state.JobEngine[j] = (j - 1) % 8 + 1;
        state.JobPage[j] = (j - 1) / 8 + 1;
        state.setJobResult(j, bodyOf(1024 * 1024, char('a' + j % 20)) + (j % 2 ? "www.kunde.de" : ""));
    }
    state.JobCount = 40;
    GridPainter painter;
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));

    const int calls = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    const double unchangedMs = clock.nsecsElapsed() / 1e6 / calls;

    const QStringList addresses{QStringLiteral("www.kunde.de"), QStringLiteral("www.kunde.de/"),
                                QStringLiteral("www.kunde.d")};
    const int editedCalls = 30;
    double editedMs = 1e300;
    double scanMs = 1e300;
    for (int round = 0; round < 3; ++round) {
        clock.restart();
        for (int i = 0; i < editedCalls; ++i)
            painter.PaintGrid(state, grid, addresses[i % addresses.size()]);
        editedMs = std::min(editedMs, clock.nsecsElapsed() / 1e6 / editedCalls);
        // The yardstick: one plain scan of every answer for the address.
        clock.restart();
        int found = 0;
        for (int i = 0; i < editedCalls; ++i) {
            const QByteArray needle = addresses[i % addresses.size()].toLatin1();
            for (int j = 1; j <= 40; ++j) {
                const QByteArray &hay = state.JobResult(j);
                found += memmem(hay.constData(), size_t(hay.size()), needle.constData(), size_t(needle.size())) != nullptr;
            }
        }
        if (found != editedCalls / 3 * 20 * 2)
            std::printf("scan found %d\n", found);
        scanMs = std::min(scanMs, clock.nsecsElapsed() / 1e6 / editedCalls);
    }
    const double ratio = editedMs / scanMs;
    return {
        {QStringLiteral("PaintGrid, 40 x 1 MB, nothing changed"), QStringLiteral("%1 ms per call").arg(fmt(unchangedMs, 4)),
         QStringLiteral("< 1 ms"), unchangedMs < 1.0},
        {QStringLiteral("PaintGrid, address edited / one scan"),
         QStringLiteral("%1 ms / %2 ms = %3").arg(fmt(editedMs), fmt(scanMs), fmt(ratio)), QStringLiteral("<= 1.1 (one scan + 10 % noise)"),
         ratio <= 1.1},
    };
}

// Runs in a process of its own so that no other figure raises the peak.
int memoryChild()
{
    timeFortyJobRun(1024 * 1024);
    std::printf("%ld\n", peakResidentKilobytes());
    return 0;
}

Row memoryRow(const QString &self)
{
    QProcess child;
    child.start(self, {QStringLiteral("--memory")});
    child.waitForFinished(120000);
    const long kb = child.readAllStandardOutput().trimmed().toLong();
    const double mb = kb / 1024.0;
    const double payload = 40.0 * (1024 * 1024 + 140) / (1024 * 1024);
    const double goal = 60 + 1.2 * payload;
    return {QStringLiteral("Peak memory, 40 x 1 MB run"), QStringLiteral("%1 MB").arg(fmt(mb, 1)),
            QStringLiteral("<= %1 MB (60 + 1.2 x %2)").arg(fmt(goal, 1), fmt(payload, 1)), kb > 0 && mb <= goal};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Memory::keepLargeBlocksMapped();
    QApplication app(argc, argv);
    Application::setUp(app);
    Sockets::setStrictHostTable(true);
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild();
    if (argc > 1 && std::strcmp(argv[1], "--receive") == 0) {
        const Row row = receiveRow();
        std::printf("%s: %s\n", qPrintable(row.figure), qPrintable(row.measured));
        return 0;
    }

    std::vector<Row> rows;
    rows.push_back(pacingRow());
    rows.push_back(receiveRow());
    for (const Row &row : paintRows())
        rows.push_back(row);
    rows.push_back(memoryRow(QCoreApplication::applicationFilePath()));

    std::printf("Machine: %s, %d cores\n\n", qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount());
    std::printf("| Figure | Measured | Goal | Met |\n|---|---|---|---|\n");
    bool allMet = true;
    for (const Row &row : rows) {
        std::printf("| %s | %s | %s | %s |\n", qPrintable(row.figure), qPrintable(row.measured), qPrintable(row.goal),
                    row.met ? "yes" : "no");
        allMet = allMet && row.met;
    }
    return allMet ? 0 : 1;
}
