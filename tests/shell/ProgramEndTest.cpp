// The program itself, as built, on a virtual display of the test's own: a page is saved the way
// a user saves one (a run against a proxy on 127.0.0.1, a click on a cell, all through the X
// server), then the program is ended the way a session, a terminal or a vanishing display
// ends it, and the page must be gone.
#include "shell/frmZLV.h"
#include "support/HistoryFile.h"
#include "support/HttpTestServer.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

namespace {

const QString kProgram = QStringLiteral(ZLV_PROGRAM);

// Where a user clicks, in the main window's own coordinates, found on a window of this process
// laid out as the program's: the term field and the first page of the first engine.
struct ClickPoints {
    QPoint query;
    QPoint firstCell;
};

ClickPoints clickPoints()
{
    Seams seams;
    frmZLV window;
    window.show();
    window.showEngineRows({QStringLiteral("Altavista.de")});
    auto *query = window.findChild<QLineEdit *>(QStringLiteral("txtQuery"));
    FlexGrid &grid = window.grid();
    const QPoint cell = grid.visualRect(grid.model()->index(1, 1)).center();
    return {query->mapTo(&window, query->rect().center()), grid.viewport()->mapTo(&window, cell)};
}

class RealProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotoolPath = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfbPath.isEmpty() || xdotoolPath.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh installs them)";
        ASSERT_TRUE(work.isValid());
        for (const char *sub : {"prog", "bin", "home", "runtime"})
            ASSERT_TRUE(QDir(work.path()).mkdir(QString::fromLatin1(sub)));
        ASSERT_EQ(::chmod(QFile::encodeName(work.filePath(QStringLiteral("runtime"))).constData(), 0700), 0);
        // A program folder of the test's own: the program keeps its files beside itself.
        ASSERT_TRUE(QFile::copy(kProgram, programFolder() + QStringLiteral("/zelvano-tavolin")));
        // Its TLS module in the library folder beside, as the package has it.
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("lib/zelvano-tavolin")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZLV_TLS_MODULE),
                                work.filePath(QStringLiteral("lib/zelvano-tavolin/zelvano-tls.so"))));
        // Every request goes to the proxy, the test's server.
        writeFile(programFolder() + QStringLiteral("/optionen.ini"),
                  "# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n2000000\r\n127.0.0.1\r\n"
                      + QByteArray::number(server.port()) + "\r\n");
        // The desktop's opener, found on PATH like the real one: it only notes what it was given.
        const QString opener = work.filePath(QStringLiteral("bin/xdg-open"));
        writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + QFile::encodeName(openedLog()) + "'\n");
        ASSERT_TRUE(
            QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
        server.setReply({HttpTestServer::okResponse("<html><body>" + QByteArray(400, 'x') + "</body></html>")});
        startDisplay();
    }

    void TearDown() override
    {
        for (QProcess *process : {&program, &xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString programFolder() const { return work.filePath(QStringLiteral("prog")); }
    QString openedLog() const { return work.filePath(QStringLiteral("opened.txt")); }
    QString pagePath() const { return programFolder() + QStringLiteral("/1.html"); }
    QStringList programFolderEntries() const
    {
        return QDir(programFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    void startDisplay()
    {
        // The server names its display on the descriptor given: its standard output.
        xvfb.start(xvfbPath,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-ac"), QStringLiteral("-dpi"), QStringLiteral("96"),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
        ASSERT_TRUE(xvfb.waitForStarted(10000));
        QByteArray number;
        ASSERT_TRUE(pumpUntil(
            [&] {
                number += xvfb.readAllStandardOutput();
                return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
            },
            10000));
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        ASSERT_GT(display.size(), 1) << xvfb.readAllStandardError().constData();
        // The number can come before the server takes clients; a program started then ends at once.
        ASSERT_TRUE(pumpUntil(
            [&] {
                return !xdotool({QStringLiteral("getdisplaygeometry")}).isEmpty()
                       || xvfb.state() == QProcess::NotRunning;
            },
            10000));
        ASSERT_EQ(xvfb.state(), QProcess::Running) << xvfb.readAllStandardError().constData();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PATH"), work.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        for (const QString &name :
             {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")}) {
            if (mine.contains(name))
                env.insert(name, mine.value(name));
        }
        return env;
    }

    QString xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(xdotoolPath, arguments);
        if (!tool.waitForFinished(10000)) {
            tool.kill();
            tool.waitForFinished(5000);
            return QString();
        }
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // The program's visible windows, by the X server's account.
    QStringList windows(const QString &title = QString())
    {
        // A program that has ended has no pid, and a search for pid 0 finds the server's own windows.
        if (program.state() != QProcess::Running || program.processId() <= 0)
            return {};
        QStringList arguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(program.processId())};
        if (!title.isEmpty())
            arguments << QStringLiteral("--name") << QLatin1Char('^') + title + QLatin1Char('$');
        else
            arguments << QStringLiteral(".*");
        return xdotool(arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts the program from / with only the environment it needs; ignored is a signal it is
    // started with ignored, as nohup does.
    void startProgram(int ignored = 0)
    {
        program.setProcessEnvironment(environment());
        program.setWorkingDirectory(QStringLiteral("/"));
        program.setProcessChannelMode(QProcess::MergedChannels);
        // What this process blocks or ignores is no business of the program's.
        program.setChildProcessModifier([ignored] {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
        });
        QByteArray output;
        // A display server that takes no clients is the test's fault, not the program's: it gets
        // a new one, twice at the most. Any other end of the program fails the test.
        for (int attempt = 0; attempt < 3; ++attempt) {
            program.start(programFolder() + QStringLiteral("/zelvano-tavolin"), {});
            ASSERT_TRUE(program.waitForStarted(10000));
            const bool shown = pumpUntil(
                [&] {
                    return !windows(QStringLiteral("Zelvano Tavolin")).isEmpty()
                           || program.state() == QProcess::NotRunning;
                },
                20000);
            output = log();
            if (shown && program.state() == QProcess::Running)
                break;
            if (!output.contains("could not connect to display"))
                break;
            program.waitForFinished(5000);
            xvfb.kill();
            xvfb.waitForFinished(5000);
            startDisplay();
            ASSERT_FALSE(HasFatalFailure());
            program.setProcessEnvironment(environment());
        }
        ASSERT_EQ(program.state(), QProcess::Running) << output.constData();
        const QStringList shownWindows = windows(QStringLiteral("Zelvano Tavolin"));
        ASSERT_FALSE(shownWindows.isEmpty()) << output.constData();
        mainWindow = shownWindows.first();
    }

    QString windowNames()
    {
        QStringList names;
        for (const QString &window : windows())
            names << xdotool({QStringLiteral("getwindowname"), window}) + QStringLiteral(" (")
                         + xdotool({QStringLiteral("getwindowgeometry"), window}).simplified() + QLatin1Char(')');
        return names.join(QStringLiteral(", "));
    }

    void clickAt(const QPoint &point)
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow, QString::number(point.x()),
                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    QStringList boxes()
    {
        QStringList found = windows(QStringLiteral("Zelvano Tavolin"));
        found.removeAll(mainWindow);
        return found;
    }

    // A run through the proxy, started from the term field with Enter; it ends with
    // "Abfrage beendet." in a box of its own, which is left open.
    void runUntilTheEndBox(const ClickPoints &points)
    {
        const size_t before = server.requests().size();
        clickAt(points.query);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("abc")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // The run's requests first: only then is a box the one at its end, not a tool tip.
        ASSERT_TRUE(pumpUntil([&] { return server.requests().size() > before; }, 20000)) << log().constData();
        ASSERT_TRUE(pumpUntil([&] { return !boxes().isEmpty(); }, 60000))
            << "requests: " << server.requests().size() << "\n"
            << log().constData();
    }

    // A run, Enter on the box at its end, then a click on the first cell: the program saves
    // that answer as 1.html and hands it to the opener.
    void saveAPage()
    {
        const ClickPoints points = clickPoints();
        runUntilTheEndBox(points);
        // Enter once, and again only if the box is still there: a second one would start a run.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            closed = pumpUntil([&] { return boxes().isEmpty(); }, 3000);
        }
        ASSERT_TRUE(closed) << windowNames().toStdString();
        clickAt(points.firstCell);
        ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(pagePath()) && QFileInfo::exists(openedLog()); }, 10000))
            << "windows: " << windowNames().toStdString() << "\n"
            << log().constData();
        EXPECT_TRUE(readFile(openedLog()).startsWith("file:///")) << readFile(openedLog()).constData();
        EXPECT_TRUE(readFile(openedLog()).endsWith("/prog/1.html\n")) << readFile(openedLog()).constData();
        EXPECT_TRUE(program.state() == QProcess::Running);
    }

    // Only ever to the program while it runs: a pid of 0 would signal this test's whole group.
    void sendSignal(int number)
    {
        const qint64 pid = program.processId();
        ASSERT_EQ(program.state(), QProcess::Running)
            << "exit code " << program.exitCode() << ", status " << program.exitStatus() << "\n"
            << log().constData();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), number), 0);
    }

    bool ended(int timeoutMs = 20000) { return program.waitForFinished(timeoutMs); }
    QByteArray log() { return program.readAll(); }

    QString xvfbPath;
    QString xdotoolPath;
    QTemporaryDir work;
    HttpTestServer server;
    QProcess xvfb;
    QProcess program;
    QString display;
    QString mainWindow;
};

struct EndSignal {
    const char *name;
    int number;
};

void PrintTo(const EndSignal &row, std::ostream *out)
{
    *out << row.name;
}

class EndedBySignal : public RealProgram, public ::testing::WithParamInterface<EndSignal>
{};

TEST_P(EndedBySignal, EndsAsBeendenDoesAndTakesTheSavedPageAlong)
{
    startProgram();
    saveAPage();
    ASSERT_FALSE(HasFatalFailure());

    sendSignal(GetParam().number);

    ASSERT_TRUE(ended()) << log().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(program.exitCode(), 0) << log().constData();
    EXPECT_FALSE(QFileInfo::exists(pagePath()));
    // The run stays in the history, its file closed: no -wal or -shm beside it.
    EXPECT_EQ(programFolderEntries(), (QStringList{QStringLiteral("optionen.ini"), QStringLiteral("verlauf.sqlite"),
                                                   QStringLiteral("zelvano-tavolin")}));
    EXPECT_EQ(HistoryFile(programFolder() + QStringLiteral("/verlauf.sqlite")).number("SELECT count(*) FROM runs"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndedBySignal,
    ::testing::Values(EndSignal{"Term", SIGTERM}, EndSignal{"Hangup", SIGHUP}, EndSignal{"Interrupt", SIGINT}),
    RowName());

// What the display's end finds the program doing, after a page has been saved: nothing, a run
// whose answers the proxy holds back, or a run whose TLS handshakes inside the proxy's tunnels
// get no answer.
struct DisplayCase : NamedRow {
    bool runUnderWay;
    bool tls;
};

class TheDisplayGoingAway : public RealProgram, public ::testing::WithParamInterface<DisplayCase>
{
protected:
    // Engines 2 and 3 over HTTPS, through the proxy's tunnels; engine 1 keeps its own row.
    void writeTlsEngines()
    {
        QByteArray rows;
        for (const char *section : {"2", "3"}) {
            rows += QByteArray("[Suchmaschine ") + section + "]\r\n";
            for (const char *page : {"1", "2", "3"})
                rows += QByteArray("Seite") + page + "=https://www.tls" + section
                        + ".de/suche?q=##query##&seite=" + page + "\r\n";
        }
        writeFile(programFolder() + QStringLiteral("/suchmaschinen.ini"), rows);
    }

    static HttpTestServer::Reply answering(const QByteArray &request)
    {
        if (request.startsWith("CONNECT "))
            return {QByteArrayLiteral("HTTP/1.0 403 Forbidden\r\n\r\n")};
        return {HttpTestServer::okResponse("<html><body>" + QByteArray(400, 'x') + "</body></html>")};
    }

    // The run's requests get no answer, and its tunnels open and then stay silent, whatever the
    // client sends; the update check before it is answered.
    static HttpTestServer::Reply holding(const QByteArray &request)
    {
        if (!request.startsWith("CONNECT ")) {
            if (request.contains(kTerm))
                return {{}, HttpTestServer::Fault::NeverAnswer};
            return answering(request);
        }
        const QByteArray opened = QByteArrayLiteral("HTTP/1.0 200 Connection established\r\n\r\n");
        HttpTestServer::Reply reply{opened, HttpTestServer::Fault::SplitPause};
        reply.splitAt = opened.size();
        reply.delayMs = 60000; // the server's hold of a connection ends it first
        return reply;
    }

    // The term of the run cut short.
    static constexpr char kTerm[] = "schuhe";

    // Ctrl+A and the term over what the field holds, then Enter.
    void startARun(const ClickPoints &points)
    {
        clickAt(points.query);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QString::fromLatin1(kTerm)});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
};

TEST_P(TheDisplayGoingAway, TakesTheSavedPageAlongAndKeepsTheRunCutShort)
{
    const DisplayCase &row = GetParam();
    if (row.tls)
        writeTlsEngines();
    server.setHandler(answering);
    startProgram();
    saveAPage();
    ASSERT_FALSE(HasFatalFailure());

    if (row.runUnderWay) {
        server.setHandler(holding);
        const size_t before = server.requests().size();
        startARun(clickPoints());
        // Engine 1's first page has been asked over HTTP; in the TLS case a hello of engine 2 or 3
        // has reached a tunnel's end as well.
        ASSERT_TRUE(pumpUntil(
            [&] {
                const std::vector<QByteArray> requests = server.requests();
                const bool asked = std::any_of(requests.begin() + std::ptrdiff_t(before), requests.end(),
                                               [](const QByteArray &r) { return r.contains(kTerm); });
                return asked && (!row.tls || server.bytesHeardAfterRequests() > 0);
            },
            20000))
            << log().constData();
    }

    xvfb.kill();
    ASSERT_TRUE(xvfb.waitForFinished(10000));

    ASSERT_TRUE(ended()) << log().constData();
    const QByteArray output = log();
    // The toolkit ends the process itself, with status 1.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(program.exitCode(), 1) << output.constData();
    EXPECT_FALSE(output.contains("driver not loaded")) << output.constData();
    EXPECT_FALSE(QFileInfo::exists(pagePath())) << output.constData();
    // The runs stay in the history, its file closed: no -wal or -shm beside it.
    QStringList expected{QStringLiteral("optionen.ini"), QStringLiteral("verlauf.sqlite"),
                         QStringLiteral("zelvano-tavolin")};
    if (row.tls)
        expected.insert(1, QStringLiteral("suchmaschinen.ini"));
    EXPECT_EQ(programFolderEntries(), expected) << output.constData();
    HistoryFile history(programFolder() + QStringLiteral("/verlauf.sqlite"));
    if (!row.runUnderWay) {
        EXPECT_EQ(history.number("SELECT count(*) FROM runs"), 1);
        return;
    }
    // Kept as a close of the window keeps it (ending 3), with all 24 jobs unfinished (outcome 4).
    const std::vector<QVariantList> runs = history.rows(QStringLiteral("SELECT term, ending FROM runs ORDER BY id"));
    ASSERT_EQ(runs.size(), 2u) << output.constData();
    EXPECT_EQ(runs[1][0].toString().toStdString(), "schuhe");
    EXPECT_EQ(runs[1][1].toInt(), 3);
    EXPECT_EQ(history.number("SELECT count(*) FROM jobs WHERE run_id = (SELECT max(id) FROM runs) AND outcome = 4"),
              24);
    EXPECT_EQ(history.number("SELECT count(*) FROM jobs WHERE run_id = (SELECT max(id) FROM runs)"), 24);
}

INSTANTIATE_TEST_SUITE_P(Runs, TheDisplayGoingAway,
                         ::testing::Values(DisplayCase{{"NoRun"}, false, false},
                                           DisplayCase{{"HttpRunUnderWay"}, true, false},
                                           DisplayCase{{"TlsHandshakesUnderWay"}, true, true}),
                         RowName());

// The box at the end of a run has an event loop of its own; the end must not wait for it.
TEST_F(RealProgram, ASignalWhileABoxIsOpenEndsTheProgramToo)
{
    startProgram();
    saveAPage();
    ASSERT_FALSE(HasFatalFailure());
    runUntilTheEndBox(clickPoints());
    ASSERT_FALSE(HasFatalFailure());

    sendSignal(SIGTERM);

    ASSERT_TRUE(ended()) << log().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(pagePath()));
}

// Started under nohup, a closed terminal is no reason to end; the session's end still is.
TEST_F(RealProgram, AHangupIgnoredAtTheStartStaysIgnored)
{
    startProgram(SIGHUP);

    sendSignal(SIGHUP);
    EXPECT_FALSE(ended(1000));
    EXPECT_EQ(program.state(), QProcess::Running);

    ASSERT_EQ(program.state(), QProcess::Running);
    sendSignal(SIGTERM);
    ASSERT_TRUE(ended()) << log().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
