// One run of the real window in a process of its own whose address space is limited to what it
// takes once the window stands, plus some headroom; ShortOfMemoryTest starts it and reads what
// it prints. Arguments: the port of the test's server, the headroom in mebibytes, the number
// of engines (one page each). Prints a line per job, "job <n> <bytes> <colour> <tool tip>",
// then "open <sockets> <start-ups>", and ends with status 0 once the run is over. A crash or
// a run that does not end (the alarm) shows in the status.
#include "shell/Application.h"
#include "shell/frmZLVTesting.h"
#include "support/RunRig.h"
#include "system/SocketsTesting.h"
#include "widgets/FlexGrid.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The address space the process takes now, in bytes; 0 when unknown.
long long addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const auto port = std::uint16_t(QByteArray(argv[1]).toUShort());
    const long long headroom = QByteArray(argv[2]).toLongLong() * 1024 * 1024;
    const int engines = QByteArray(argv[3]).toInt();
    if (port == 0 || headroom <= 0 || engines < 1 || engines > 3)
        return 2;
    alarm(60);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    Sockets::setStrictHostTable(true);
    QApplication app(argc, argv);
    Application::setUp(app);
    RunRig rig;
    rig.net.setDirectPort(port);
    rig.state.SockTimeOut = 40000000; // 800 passes: only memory may fail a job
    rig.prepare(QStringLiteral("abc"), QStringLiteral("meine-seite.de"), 1, {1});
    if (engines == 2)
        rig.tickOnly({1, 2});
    if (engines == 3)
        rig.tickOnly({1, 2, 3});

    const long long used = addressSpace();
    if (used == 0)
        return 3;
    const rlimit limit{rlim_t(used + headroom), rlim_t(used + headroom)};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 4;

    rig.clickStart();

    for (int j = 1; j <= rig.state.JobCount; ++j) {
        const int engine = rig.state.JobEngine[j];
        const auto colour = rig.cellColor(engine, 1);
        const QString tip = rig.window.grid().cellTip(rig.state.EngineRow[engine], 1);
        std::printf("job %d %lld %lld %s\n", j, static_cast<long long>(rig.state.JobResult(j).size()),
                    colour ? static_cast<long long>(*colour) : -1LL,
                    QString(tip).replace(QLatin1Char('\n'), QStringLiteral(" | ")).toUtf8().constData());
    }
    std::printf("open %d %d\n", Sockets::openSocketCount(), Sockets::startupCount());
    std::fflush(stdout);
    return 0;
}
