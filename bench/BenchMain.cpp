// Measures what a user waits for, each figure beside a yardstick taken in the same run, in
// several rounds interleaved with it, and prints one table with the median and the spread.
// The program runs as a process of its own (zlv-bench-window, under the X server the benchmark
// is given), driven through its window's controls; every server it talks to is started here on
// 127.0.0.1, and curl only ever fetches from those servers.
#include "ResultPage.h"

#include "history/frmVerlauf.h"
#include "history/HistoryChartModuleTesting.h"
#include "history/HistoryQueries.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "model/EngineCatalogue.h"
#include "model/RunState.h"
#include "results/PageLinks.h"
#include "results/ResultRules.h"
#include "run/GridPainter.h"
#include "run/LinkTaker.h"
#include "run/ResultLinks.h"
#include "shell/frmZLV.h"
#include "support/HistoryFile.h"
#include "support/HttpTestServer.h"
#include "support/Seams.h"
#include "support/TestCertificates.h"
#include "support/TlsTestServer.h"
#include "system/CodePage.h"
#include "widgets/FlexGrid.h"

#include <QAbstractSeries>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string.h>
#include <vector>

#include <fcntl.h>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by hand because POSIX puts this variable in no header. spawnAndWait and countSyscalls
// hand it to posix_spawnp, so curl and strace inherit this process's environment as it stands at
// that moment. The windows and the label do not: a Child gets its own QProcessEnvironment.
extern char **environ;

namespace {

// The divisor of wallRow: (14 + 1) x 0.5 s = 7.5 s. With that row's goal of 1.02 the slowest run
// may take 7.65 s. A change to the pacing of the program's dispatch has to be carried over here by
// hand.
constexpr double kPacingMinimumSeconds = 7.5; // 14 dispatch passes + 1 drain pass of 0.5 s
// Typed as qsizetype so that products such as mib * kMiB are worked out in that type and not in
// int.
constexpr qsizetype kMiB = 1024 * 1024;
// The address the result pages are built to contain. scanRows spells the same text out again in
// its own address list, so the two must be changed together or its count of green cells no longer
// comes out.
const QByteArray kAddress = "www.kunde.de";
// Divisor for the number of rounds: 1 for a full benchmark, 3 with --quick. main sets it before
// the first row is measured, and rounds() reads it.
int gRoundScale = 1;

// Integer division, held at one round at least: with --quick 15 becomes 5, 9 becomes 3, 5 becomes
// 1 and 4 becomes 1. A measurement that needs two kinds of round must raise the result itself, as
// idleAndMemoryRounds does.
int rounds(int n)
{
    return std::max(1, n / gRoundScale);
}

// CLOCK_MONOTONIC is unaffected by changes to the time of day and is shared by the processes of
// one machine. Child::waitShown depends on the second point: it subtracts a reading taken here
// from one reported by the child.
std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Goes down to microseconds, so 0.25 becomes 250000. The conversion is to an unsigned type, so the
// argument must not be negative.
void sleepSeconds(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

// Written to standard error, which leaves standard output to the final table and its two lines of
// text.
void progress(const QString &text)
{
    std::fprintf(stderr, "  %s\n", qPrintable(text));
}

// ---- figures ---------------------------------------------------------------------------

struct Samples {
    // Kept in the order the rounds were taken. pairedRatios matches two series by index, so
    // nothing may sort this vector in place.
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    bool empty() const { return values.empty(); }
    // Sorts a copy, because the stored order carries the pairing of the rounds. With {3, 1, 2} the
    // result is the middle value 2; with {3, 1, 2, 10} it is (2 + 3) / 2 = 2.5. No values give
    // NaN, which compares false with any goal, so a row without measurements comes out as "no".
    double median() const
    {
        if (values.empty())
            return std::nan("");
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // NaN stands for "no rounds" here and in max(), since dereferencing min_element of an empty
    // range would be undefined. A goal tested against it fails.
    double min() const { return values.empty() ? std::nan("") : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? std::nan("") : *std::max_element(values.begin(), values.end()); }
};

// Fixed notation with the given number of decimals, so 0.12 with three digits reads "0.120". NaN
// is printed as "nan" and stays visible in the table.
QString fmt(double value, int digits)
{
    return QString::number(value, 'f', digits);
}

// "12.3 ms (11.9-13.0)": median, then the smallest and largest round.
QString spread(const Samples &s, const QString &unit, int digits)
{
    // Without this test an empty series would be printed as three NaN figures.
    if (s.empty())
        return QStringLiteral("-");
    // A ratio has no unit, and the blank goes with it: "1.05 (0.98-1.10)".
    const QString u = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    return QStringLiteral("%1%2 (%3-%4)").arg(fmt(s.median(), digits), u, fmt(s.min(), digits), fmt(s.max(), digits));
}

// Round by round, program over yardstick: both were taken moments apart, so a change in the
// machine's load between rounds moves both alike.
Samples pairedRatios(const Samples &program, const Samples &yardstick)
{
    // Program {12, 11, 13} over yardstick {10, 10, 10} gives {1.2, 1.1, 1.3}, median 1.2. Two
    // empty series have equal sizes too and give an empty result, whose median is NaN.
    Samples ratios;
    if (program.values.size() == yardstick.values.size()) {
        for (size_t i = 0; i < program.values.size(); ++i)
            ratios.add(program.values[i] / yardstick.values[i]);
    } else {
        // With different numbers of rounds the indexes no longer name the same moment, so one
        // ratio of the two medians takes the place of the series. If one side is empty, that ratio
        // is NaN.
        ratios.add(program.median() / yardstick.median());
    }
    return ratios;
}

// One line of the final table, already turned into text, so nothing is computed from it later
// except the exit code, which main derives from met.
struct Row {
    QString figure;
    QString program;
    QString yardstick;
    QString ratio;
    QString goal;
    QString met; // "yes", "no", or "-" where the row has no goal
};

// Filled by addRow in the order of measuring and printed by main once everything is done.
std::vector<Row> gRows;

// The row goes to standard error at once, so a long benchmark shows its results as they come.
// Printing has to precede the push_back, which moves the strings out of row.
void addRow(Row row)
{
    std::fprintf(stderr, "| %s | %s | %s | %s | %s | %s |\n", qPrintable(row.figure), qPrintable(row.program),
                 qPrintable(row.yardstick), qPrintable(row.ratio), qPrintable(row.goal), qPrintable(row.met));
    gRows.push_back(std::move(row));
}

// main looks for exactly "no" when it works out the exit code, so the two words are part of that
// agreement.
QString yesNo(bool met)
{
    return met ? QStringLiteral("yes") : QStringLiteral("no");
}

// ---- processes -------------------------------------------------------------------------

struct Finished {
    // The raw wait status from wait4, not an exit code: 0 means a normal exit with code 0. It
    // stays -1 when the pipe or the start failed, so a caller's test for 0 covers that case as
    // well.
    int status = -1;
    double cpuSeconds = 0; // user + system time of the process
    // Everything the program wrote to standard output; for curl that is the figure asked for with
    // -w.
    QByteArray out;
};

// Runs a program to its end and takes its own CPU time from the kernel.
Finished spawnAndWait(const QStringList &arguments)
{
    Finished result;
    int pipeFds[2];
    // O_CLOEXEC closes both ends in the child when it executes the program. What remains there is
    // the copy that adddup2 places on standard output, because a duplicated descriptor does not
    // inherit the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Owns the characters that argv points into, so it has to be filled before the pointers are
    // taken and has to live until posix_spawnp has returned.
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // The argument array must end with a null pointer; that is how its length is found.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number instead of setting errno, which is
    // why the result itself is compared with 0.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    // The pipe is drained before the child is waited for. A child with more output than the pipe
    // holds would block in its write, and wait4 would then wait for good. End of file arrives
    // because the parent has closed its own write end above.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        // A signal that interrupts the read is no end of the output; the read is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.out.append(buffer, qsizetype(n));
    }
    ::close(pipeFds[0]);
    // wait4 rather than waitpid, because it fills in the resource usage of this one child.
    // getrusage for children would add up all those waited for so far.
    rusage usage{};
    int status = 0;
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = status;
    // Seconds and microseconds of user and system time are added apart: 12000 us of user time and
    // 4000 us of system time give 0 + 16000 / 1e6 = 0.016 s.
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

// CPU time every thread of a process has had so far, in seconds.
struct TaskTime {
    QString name; // the thread's name, as the kernel keeps it
    // Counted from the thread's start, so a single reading says little; idleWindow and busyTasks
    // work with the difference of two.
    double seconds = 0;
};

// The CPU time of each thread of pid, by thread id.
std::map<QString, TaskTime> taskTimes(qint64 pid)
{
    // The kernel keeps one folder per thread here, named by the thread's id; the main thread's id
    // equals the process id.
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    std::map<QString, TaskTime> times;
    for (const QString &task : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(base + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        QFile comm(base + QLatin1Char('/') + task + QStringLiteral("/comm"));
        // A thread that ends between the listing and the opening has no files left and is passed
        // over. The first field of schedstat is the time spent on the CPU in nanoseconds, so
        // 1500000 is stored as 0.0015 s. This is finer than the clock ticks in the stat file,
        // which matters for idle figures far below 10 ms.
        if (f.open(QIODevice::ReadOnly) && comm.open(QIODevice::ReadOnly))
            times[task] = {QString::fromLocal8Bit(comm.readAll().trimmed()),
                           f.readAll().split(' ').value(0).toDouble() / 1e9};
    }
    return times;
}

// Adds up the threads present at one reading. The difference of two such sums is the CPU time of
// an idle period.
double taskCpuSeconds(const std::map<QString, TaskTime> &times)
{
    double total = 0;
    for (const auto &task : times)
        total += task.second.seconds;
    return total;
}

// The threads that took CPU time between two readings, "QXcbEventQueue 0.120 ms, main 0.020 ms".
QString busyTasks(qint64 pid, const std::map<QString, TaskTime> &before, const std::map<QString, TaskTime> &after)
{
    QStringList busy;
    // Goes by the later reading, so a thread started in between is seen.
    for (const auto &[tid, task] : after) {
        const auto earlier = before.find(tid);
        // A thread missing from the earlier reading started from 0, so its whole time counts. For
        // a known one 0.01000 s and then 0.01012 s give 0.120 ms.
        const double ms = (task.seconds - (earlier == before.end() ? 0 : earlier->second.seconds)) * 1000;
        // Threads that slept through the whole interval are left out, so an empty text means that
        // no thread listed here ran.
        if (ms > 0)
            busy << QStringLiteral("%1%2 %3 ms")
                        .arg(tid == QString::number(pid) ? QStringLiteral("main") : task.name,
                             earlier == before.end() ? QStringLiteral(" (new)") : QString(), fmt(ms, 3));
    }
    return busy.join(QStringLiteral(", "));
}

struct SyscallCount {
    // -1 means that no count was obtained, because strace did not start or left no readable
    // summary. It must be kept apart from 0, which is the result an idle program is hoped to have;
    // idleWindow drops the negative value.
    long calls = -1;
    QString top; // the most frequent calls, "poll 20, read 10"
};

// Attaches strace to every thread of pid for the given time and counts the system calls.
SyscallCount countSyscalls(qint64 pid, double seconds)
{
    SyscallCount count;
    QTemporaryDir dir;
    // Kept in a named variable, as is pidText, because argv holds bare pointers into both until
    // the spawn is done.
    const QByteArray file = (dir.path() + QStringLiteral("/strace.txt")).toLocal8Bit();
    const QByteArray pidText = QByteArray::number(pid);
    // -f includes the threads, -c asks for a table of counts in place of a line per call, -o sends
    // that table to the file and -p attaches to a process that already runs.
    const char *argv[] = {"strace", "-f", "-c", "-o", file.constData(), "-p", pidText.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t tracer = 0;
    const int spawned = posix_spawnp(&tracer, "strace", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return count;
    // The tracer works on its own while this thread sleeps. The time it needs to attach lies
    // inside this span.
    sleepSeconds(seconds);
    ::kill(tracer, SIGINT);
    int status = 0;
    // strace writes its table when the SIGINT makes it detach, so the file may be read only after
    // the process has ended.
    while (waitpid(tracer, &status, 0) < 0 && errno == EINTR) {
    }
    QFile summary(QString::fromLocal8Bit(file));
    if (!summary.open(QIODevice::ReadOnly))
        return count;
    // From here on the count is valid. A summary without a "total" line leaves it at 0.
    count.calls = 0;
    std::vector<std::pair<long, QString>> calls;
    // simplified() turns the padded columns into single blanks. A line such as "40.00 0.000080 8
    // 10 2 read" has the number of calls in field 3 and the name last. The error column before the
    // name is empty for many calls, so the name is taken from the end and not by position.
    for (const QByteArray &line : summary.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Passes over the column headings, which start with "%", the rules made of dashes and
        // lines too short to be a count.
        if (f.size() < 5 || f[0].startsWith('%') || f[0].startsWith('-'))
            continue;
        bool ok = false;
        const long n = f[3].toLong(&ok);
        if (!ok)
            continue;
        if (f.last() == "total")
            count.calls = n;
        else
            calls.emplace_back(n, QString::fromLatin1(f.last()));
    }
    // Largest count first, so that the loop below can take the four leading calls.
    std::sort(calls.begin(), calls.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList top;
    for (size_t i = 0; i < calls.size() && i < 4; ++i)
        top << QStringLiteral("%1 %2").arg(calls[i].second).arg(calls[i].first);
    count.top = top.join(QStringLiteral(", "));
    return count;
}

// A program under measurement (the window or the label), driven line by line.
class Child
{
public:
    // Standard error goes to the null device, so warnings from the libraries cannot fill a pipe,
    // and standard output carries just the answer lines. The clock is read before start(), which
    // makes the creation of the process part of the start-up time.
    Child(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        spawnNs = monotonicNs();
        process.start(program, arguments);
    }
    // A Child held by a unique_ptr ends its process on leaving scope. startupRow relies on that:
    // the temporary is destroyed at the end of the statement, so one program has gone before the
    // next is started.
    ~Child() { quit(); }

    // Nanoseconds from the start of the process to its first shown window, or -1.
    std::int64_t waitShown()
    {
        // Takes the first line of output, so this has to be called before any command; otherwise
        // the command would receive the "shown" line as its answer.
        const QByteArray line = readLine(30000);
        if (!line.startsWith("shown "))
            return -1;
        // The number after "shown " must be a CLOCK_MONOTONIC reading in nanoseconds. For "shown
        // 5000000000" and a start at 4900000000 the result is 100000000, that is 100 ms.
        return line.mid(6).toLongLong() - spawnNs;
    }
    // One line out, one line back. The child must answer a command with exactly one line, since
    // the next line read is taken for the answer whatever it belongs to. On a timeout or when the
    // process ends the result is empty; parseAnswer turns that into an empty map, and the callers
    // test for each key before they use the round.
    QByteArray command(const QByteArray &line, int timeoutMs = 120000)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(5000);
        return readLine(timeoutMs);
    }
    qint64 pid() const { return process.processId(); }
    // Asks first and uses force last: the command, the end of input, ten seconds of patience, then
    // kill. Calling it on a process that has already ended does nothing, so the destructor may
    // follow an exit of the child's own.
    void quit()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private:
    QByteArray readLine(int timeoutMs)
    {
        // A fixed deadline rather than a timeout per wait: output may arrive in pieces without a
        // line end, and each piece would otherwise start the full time again.
        const std::int64_t deadline = monotonicNs() + std::int64_t(timeoutMs) * 1000000;
        // A complete line in the buffer is returned even if the process has ended meanwhile,
        // because this is tested before the process's state.
        while (!process.canReadLine()) {
            const std::int64_t left = (deadline - monotonicNs()) / 1000000;
            if (left <= 0 || process.state() == QProcess::NotRunning)
                return QByteArray();
            process.waitForReadyRead(int(left));
        }
        return process.readLine().trimmed();
    }

    QProcess process;
    std::int64_t spawnNs = 0;
};

// "wall=7.5 cpu=0.1" -> {wall: 7.5, cpu: 0.1}
std::map<QByteArray, double> parseAnswer(const QByteArray &answer)
{
    std::map<QByteArray, double> values;
    // Splits on single blanks and then at the first "=". A word without "=" or with nothing before
    // it is ignored, and a value that is no number becomes 0.
    for (const QByteArray &word : answer.split(' ')) {
        const qsizetype eq = word.indexOf('=');
        if (eq > 0)
            values[word.left(eq)] = word.mid(eq + 1).toDouble();
    }
    return values;
}

// What the measurements need to know about their surroundings. main fills it before the first row;
// after that it is only read.
struct Setup {
    QString window;
    QString label;
    QString folder;
    QProcessEnvironment environment;
    // Whether a DISPLAY was given. It chooses the platform plug-in for the started programs and
    // the closing words of the headline.
    bool realX = false;
    QString shm; // a folder in memory for curl's files
};

Setup gSetup;

// All windows share one folder, so the options file written by an early start is there for the
// later ones. The caller owns the process and ends it by dropping the pointer.
std::unique_ptr<Child> startWindow(bool exitWhenShown = false)
{
    QStringList arguments{QStringLiteral("--folder"), gSetup.folder};
    if (exitWhenShown)
        arguments << QStringLiteral("--exit-when-shown");
    return std::make_unique<Child>(gSetup.window, arguments, gSetup.environment);
}

// Started with the same environment as the window, so both use the same display and differ only in
// what the programs themselves do.
std::unique_ptr<Child> startLabel(bool exitWhenShown = false)
{
    QStringList arguments;
    if (exitWhenShown)
        arguments << QStringLiteral("--exit-when-shown");
    return std::make_unique<Child>(gSetup.label, arguments, gSetup.environment);
}

// ---- curl ------------------------------------------------------------------------------

// Where curl fetches from: the server's first part of the address, and what curl needs to
// reach it (over TLS: the test authority as its only trust, the name given its address).
struct CurlServer {
    // Ends with a slash, because callers append "search" or "tiny" directly.
    QString base;
    QStringList options;
};

CurlServer plainServer(std::uint16_t port)
{
    return {QStringLiteral("http://127.0.0.1:%1/").arg(port), {}};
}

// curl's own time for one transfer, from its start to the last byte written.
double curlTransfer(const CurlServer &server, const QString &target)
{
    QStringList arguments{QStringLiteral("curl"), QStringLiteral("-s")};
    // The body goes to target and -w prints the total time in seconds, so standard output holds
    // nothing but the number that is parsed below.
    arguments << server.options << QStringLiteral("-o") << target << QStringLiteral("-w")
              << QStringLiteral("%{time_total}") << server.base + QStringLiteral("search");
    const Finished f = spawnAndWait(arguments);
    // Removing the file makes the next transfer write into a new one and gives the memory back.
    // The null device is excluded because it must stay.
    if (target != QStringLiteral("/dev/null"))
        QFile::remove(target);
    // NaN for a failed transfer. Callers test the time with "> 0", which NaN does not pass, so the
    // round is dropped.
    return f.status == 0 ? f.out.toDouble() : std::nan("");
}

double curlTransfer(std::uint16_t port, const QString &target)
{
    return curlTransfer(plainServer(port), target);
}

// curl's CPU time for fetching count answers into memory: one process fetching a tiny page and
// the answers, less one fetching the tiny page alone, so its start-up is not counted.
double curlCpuFor(const CurlServer &server, int count)
{
    // The tiny page is fetched in both calls, so starting curl and opening a first connection cost
    // the same in each and cancel out. If the larger fetch takes 0.034 s and the tiny one alone
    // 0.010 s, 0.024 s are charged to the answers.
    auto fetch = [&](int answers) {
        QStringList arguments{QStringLiteral("curl"), QStringLiteral("-s")};
        arguments << server.options;
        arguments << QStringLiteral("-o") << gSetup.shm + QStringLiteral("/tiny")
                  << server.base + QStringLiteral("tiny");
        // Each -o belongs to one address, so every answer gets a file of its own. The numbered
        // names "search1", "search2" and so on make no difference to pageOrTiny, which gives them
        // all the same page.
        for (int i = 1; i <= answers; ++i)
            arguments << QStringLiteral("-o") << gSetup.shm + QStringLiteral("/answer%1").arg(i)
                      << server.base + QStringLiteral("search%1").arg(i);
        const Finished f = spawnAndWait(arguments);
        for (int i = 1; i <= answers; ++i)
            QFile::remove(gSetup.shm + QStringLiteral("/answer%1").arg(i));
        return f.status == 0 ? f.cpuSeconds : std::nan("");
    };
    // If either fetch fails, the NaN passes through the subtraction and the caller's "> 0" test
    // rejects the round. The same test catches a difference that comes out at or below zero.
    const double alone = fetch(0);
    return fetch(count) - alone;
}

double curlCpuFor(std::uint16_t port, int count)
{
    return curlCpuFor(plainServer(port), count);
}

// Milliseconds the kernel takes to hand out size bytes of fresh memory, zeroed and mapped: what
// an answer received into new memory pays on top of the transfer, and a file in memory does not.
double freshMemoryMs(qsizetype size)
{
    const std::int64_t t0 = monotonicNs();
    // Mapping alone reserves addresses; the kernel supplies a zeroed page when one is first
    // written to. That is why the pages are touched below before the clock is read.
    void *memory = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return std::nan("");
#if defined(MADV_POPULATE_WRITE)
    // Has the kernel supply all the pages for writing in a single call, without a fault for each
    // of them.
    madvise(memory, size_t(size), MADV_POPULATE_WRITE);
#else
    // One write per 4096 bytes is enough to bring in each page. volatile keeps the compiler from
    // dropping writes that nothing reads.
    for (qsizetype at = 0; at < size; at += 4096)
        static_cast<volatile char *>(memory)[at] = 1;
#endif
    // Read before munmap, so that giving the memory back is not part of the figure.
    const double ms = double(monotonicNs() - t0) / 1e6;
    munmap(memory, size_t(size));
    return ms;
}

// Answers "/tiny" with a few bytes and everything else with the page.
HttpTestServer::Handler pageOrTiny(const QByteArray &reply)
{
    // reply is captured by value because the handler lives on in the server after this function
    // has returned. QByteArray shares its data, so the page itself is not duplicated. The blank
    // after "/tiny" makes the match exact.
    return [reply](const QByteArray &request) {
        if (request.startsWith("GET /tiny "))
            return HttpTestServer::Reply{HttpTestServer::okResponse("ok")};
        return HttpTestServer::Reply{reply};
    };
}

// Port 8080, 8 engines, 5 pages and "watch=1" give "run port=8080 engines=8 pages=5 watch=1".
// Engines times pages is the number of jobs, here 40. extra is joined with a blank, and only if
// there is something to add.
QByteArray runArguments(std::uint16_t port, int engines, int pages, const QByteArray &extra = QByteArray())
{
    return "run port=" + QByteArray::number(port) + " engines=" + QByteArray::number(engines)
           + " pages=" + QByteArray::number(pages) + (extra.isEmpty() ? QByteArray() : " " + extra);
}

// ---- rows ------------------------------------------------------------------------------

void startupRow()
{
    progress(QStringLiteral("start-up"));
    // First starts fill the caches and write the program's options file.
    for (int i = 0; i < 2; ++i) {
        startWindow(true)->waitShown();
        startLabel(true)->waitShown();
    }
    Samples program;
    Samples label;
    for (int r = 0; r < rounds(9); ++r) {
        auto measure = [](std::unique_ptr<Child> child) { return double(child->waitShown()) / 1e6; };
        double w = 0;
        double l = 0;
        if (r % 2 == 0) {
            w = measure(startWindow(true));
            l = measure(startLabel(true));
        } else {
            l = measure(startLabel(true));
            w = measure(startWindow(true));
        }
        if (w > 0 && l > 0) {
            program.add(w);
            label.add(l);
        }
    }
    const Samples ratios = pairedRatios(program, label);
    addRow({QStringLiteral("Start-up to the first shown main window"), spread(program, QStringLiteral("ms"), 1),
            QStringLiteral("one-label Qt program: %1").arg(spread(label, QStringLiteral("ms"), 1)),
            spread(ratios, QString(), 2), QStringLiteral("<= 1.2"), yesNo(ratios.median() <= 1.2)});
}

void receiveRows(Child &window)
{
    for (const int mib : {20, 60}) {
        progress(QStringLiteral("receiving %1 MB").arg(mib));
        // Built once per size, outside the timed rounds, and captured by the server's handler.
        const QByteArray reply = HttpTestServer::okResponse(resultPage(mib * kMiB - 64, kAddress));
        HttpTestServer server([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
        Samples program;
        Samples received;
        Samples firstRun;
        Samples memory;
        Samples null;
        Samples fresh;
        // Turns false as soon as one round does not bring its single answer. The row then says so
        // and misses its goal, however good the times are.
        bool complete = true;
        for (int r = 0; r < rounds(15); ++r) {
            // First as the first run after start, into fresh memory; then as every later run,
            // into the memory of the answer before.
            const auto first = parseAnswer(window.command(runArguments(server.port(), 1, 1, "fresh=1")));
            // Kept apart from the paired series: a first run may fail where the second succeeds,
            // so its number of rounds can differ.
            if (first.count("verdict") && first.at("verdict") > 0)
                firstRun.add(first.at("verdict") * 1000);
            const auto answer = parseAnswer(window.command(runArguments(server.port(), 1, 1)));
            complete = complete && answer.count("answers") && answer.at("answers") == 1;
            // Fetched directly after the program's run, from the same server, so that both meet
            // the same state of the machine.
            const double toMemory = curlTransfer(server.port(), gSetup.shm + QStringLiteral("/answer")) * 1000;
            null.add(curlTransfer(server.port(), QStringLiteral("/dev/null")) * 1000);
            fresh.add(freshMemoryMs(reply.size()));
            // program, received and memory grow together or not at all. An answer line with
            // "verdict" must also carry "answer", because at() throws on a missing key.
            if (answer.count("verdict") && answer.at("verdict") > 0 && toMemory > 0) {
                program.add(answer.at("verdict") * 1000);
                received.add(answer.at("answer") * 1000);
                memory.add(toMemory);
            }
        }
        const Samples ratios = pairedRatios(program, memory);
        const double ratio = ratios.median();
        const QString figure = QStringLiteral("Receiving %1 MB: Start click to the coloured cell%2")
                                   .arg(mib)
                                   .arg(complete ? "" : " (answer lost)");
        // The colouring is what remains of the time to the coloured cell once the receiving is
        // taken off, as a difference of medians: 30 ms to the cell and 24 ms of receiving leave 6
        // ms.
        const QString parts = QStringLiteral("; of which receiving %1, colouring %2 ms")
                                  .arg(fmt(received.median(), 1), fmt(program.median() - received.median(), 1));
        // A ratio of medians, since firstRun is not paired with curl's rounds. If either series is
        // empty, it is NaN and the row misses its goal.
        const double firstRatio = firstRun.median() / memory.median();
        const QString firstRunText = QStringLiteral("; the first run after start: %1, %2 x curl")
                                         .arg(spread(firstRun, QStringLiteral("ms"), 1), fmt(firstRatio, 2));
        const QString yardstick =
            QStringLiteral("curl to memory: %1; to /dev/null: %2; fresh memory for the answer: %3")
                .arg(spread(memory, QStringLiteral("ms"), 1), spread(null, QStringLiteral("ms"), 1),
                     spread(fresh, QStringLiteral("ms"), 1));
        // Three conditions decide: all answers arrived, the later runs stay within 1.2 times curl,
        // and the first run after start stays within 1.1 times.
        addRow({figure, spread(program, QStringLiteral("ms"), 1) + parts + firstRunText, yardstick,
                spread(ratios, QString(), 2),
                QStringLiteral("<= 1.2 x curl to memory; the first run after start <= 1.1"),
                yesNo(complete && ratio <= 1.2 && firstRatio <= 1.1)});
    }
}

// The results of repeated 40-job runs with one page size. cpuMs and curlCpuMs are filled pairwise;
// wall and peakMb are also kept for a run whose curl measurement failed, so their lengths can
// differ.
struct RunFigures {
    Samples cpuMs;
    Samples linksMs;    // reading the result links of the run's answers, in this process
    Samples emptyCpuMs; // the same run with answers of a few bytes
    Samples curlCpuMs;
    Samples wall;
    // The process's memory high-water mark as the window reports it, divided by 1024.
    Samples peakMb;
    bool complete = true;
};

// Filled by the "cpu" part of main, while gOneMb is filled in idleAndMemoryRounds. wallRow and
// cpuRow read both, so they have to come after those two.
RunFigures gHundredKb;
RunFigures gOneMb;

// The CPU time this process takes to read the result links of a 40-job run's answers: reply as
// the answer of each of the built-in engines' five pages, read against that page's address and
// its engine's host and character set, as the window reads them.
double linksCpuMs(const QByteArray &reply)
{
    struct Job {
        QString url;
        QString engineHost;
        TermCharset charset;
    };
    // Built on the first call and kept, so the catalogue and the replacing of "##query##" stay
    // outside the timed part. The RunState is needed just for this and is released when the list
    // is ready.
    static const std::vector<Job> jobs = [] {
        auto state = std::make_unique<RunState>();
        FillEngineCatalogue(*state);
        std::vector<Job> all;
        // Engines count from 1, and the addresses of an engine's pages start at row 2 of its
        // table. Eight engines with five pages each give the 40 jobs.
        for (size_t e = 1; e <= size_t(kEngineCount); ++e) {
            for (size_t row = 2; row < size_t(2 + kMaxPages); ++row)
                all.push_back({QString(state->EngineTable[e][row])
                                   .replace(QStringLiteral("##query##"), QStringLiteral("Gartenbau")),
                               state->EngineHost[e], state->EngineCharset[e]});
        }
        return all;
    }();
    timespec start{};
    timespec end{};
    // The clock of the calling thread alone, so work done by other threads of this process, such
    // as a test server's, does not enter the figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    // The sum gives the results a use and shows whether anything was found. A total of 0 makes the
    // function return NaN, and no time is then recorded for having read nothing.
    qsizetype links = 0;
    for (const Job &job : jobs)
        links += ResultLinks::take(reply, job.url, job.engineHost, job.charset).size();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return links > 0 ? double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6
                     : std::nan("");
}

// One 40-job run, then curl fetching the same forty answers.
void measureFortyJobs(Child &window, const QByteArray &reply, RunFigures &figures)
{
    HttpTestServer server(pageOrTiny(reply));
    // A reply of under 100 bytes marks the run with nearly empty answers: its CPU time alone is
    // recorded, as the part of a run that does not depend on the pages. curl and the links are not
    // measured for it.
    if (reply.size() < 100) {
        const auto answer = parseAnswer(window.command(runArguments(server.port(), 8, 5)));
        if (answer.count("cpu"))
            figures.emptyCpuMs.add(answer.at("cpu") * 1000);
        return;
    }
    const auto answer = parseAnswer(window.command(runArguments(server.port(), 8, 5)));
    figures.complete = figures.complete && answer.count("answers") && answer.at("answers") == 40;
    const double curlMs = curlCpuFor(server.port(), 40) * 1000;
    // An unanswered run adds nothing here. If curl's figure is NaN or not positive, wall time and
    // peak are still kept, but neither CPU value is, which leaves cpuMs and curlCpuMs at the same
    // length.
    if (answer.count("cpu")) {
        figures.wall.add(answer.at("wall"));
        figures.peakMb.add(answer.at("hwm") / 1024);
        if (curlMs > 0) {
            figures.cpuMs.add(answer.at("cpu") * 1000);
            figures.curlCpuMs.add(curlMs);
        }
    }
    // Taken after the run and after curl, so this work competes with neither of them.
    const double linksMs = linksCpuMs(reply);
    if (!std::isnan(linksMs))
        figures.linksMs.add(linksMs);
}

// over names the way the answers came ("over TLS"), for the program and curl alike; goal is
// the largest ratio to curl that meets the row's goal.
void cpuRow(const QString &pages, const RunFigures &figures, const Samples &emptyRun, const QString &over = QString(),
            const QString &more = QString(), double goal = 3)
{
    // The verdict rests on the median of the paired ratios; the series of nearly empty runs is
    // printed for information.
    const Samples ratios = pairedRatios(figures.cpuMs, figures.curlCpuMs);
    const double ratio = ratios.median();
    const QString space = over.isEmpty() ? QString() : QStringLiteral(" ") + over;
    // Left out when the links were not measured, as in the row over TLS, where a median of nothing
    // would be printed as NaN.
    const QString links = figures.linksMs.empty()
                              ? QString()
                              : QStringLiteral("; reading the result links of the 40 answers: %1, %2 % of the run")
                                    .arg(spread(figures.linksMs, QStringLiteral("ms"), 1),
                                         fmt(100 * figures.linksMs.median() / figures.cpuMs.median(), 0));
    addRow({QStringLiteral("CPU per 40-job run%1, %2 pages%3")
                .arg(space, pages, figures.complete ? QString() : QStringLiteral(" (answers lost)")),
            spread(figures.cpuMs, QStringLiteral("ms"), 1)
                + QStringLiteral("; the same run with 2-byte pages: %1").arg(spread(emptyRun, QStringLiteral("ms"), 1))
                + links + more,
            QStringLiteral("curl fetching the 40 answers%1: %2")
                .arg(space, spread(figures.curlCpuMs, QStringLiteral("ms"), 1)),
            spread(ratios, QString(), 2), QStringLiteral("<= %1").arg(goal), yesNo(figures.complete && ratio <= goal)});
}

// Pools the runs of both page sizes, since the pacing is the same for them. The slowest run
// decides, not the median: one run of 7.7 s gives 1.027 and misses 1.02. Without any run both
// ratios are NaN and the row says "no".
void wallRow()
{
    Samples wall;
    for (const RunFigures *f : {&gHundredKb, &gOneMb})
        for (double w : f->wall.values)
            wall.add(w);
    const double ratio = wall.median() / kPacingMinimumSeconds;
    const double worst = wall.max() / kPacingMinimumSeconds;
    addRow({QStringLiteral("Wall time of a 40-job run (100 KB and 1 MB pages)"), spread(wall, QStringLiteral("s"), 3),
            QStringLiteral("pacing minimum: 14 dispatch passes + 1 drain pass of 0.5 s = 7.5 s"),
            QStringLiteral("%1 (worst %2)").arg(fmt(ratio, 3), fmt(worst, 3)), QStringLiteral("<= 1.02"),
            yesNo(worst <= 1.02)});
}

// Calls and CPU time come from alternating rounds, so each series holds about half of them. The
// label makes no run, so its "after run" members stay empty.
struct IdleFigures {
    Samples callsAfterStart;
    Samples cpuAfterStartMs;
    Samples callsAfterRun;
    Samples cpuAfterRunMs;
    // Overwritten by each traced round that saw any calls, so the text shown is that of the last
    // such round, not a sum.
    QString topAfterStart;
    QString topAfterRun;
    QStringList busyAfterStart; // the threads that took CPU time in a round without tracing
    QStringList busyAfterRun;
    Samples rssMb;
    Samples hwmMb;
    Samples anonMb;
    Samples fileMb;
};

// Takes the answer to the "rss" command and divides its figures by 1024, so 40960 becomes 40. An
// answer without "rss" is skipped whole. If "rss" is there, the other four names must be too,
// since at() throws otherwise.
void addMemory(IdleFigures &figures, const std::map<QByteArray, double> &memory)
{
    if (!memory.count("rss"))
        return;
    figures.rssMb.add(memory.at("rss") / 1024);
    figures.hwmMb.add(memory.at("hwm") / 1024);
    figures.anonMb.add(memory.at("anon") / 1024);
    figures.fileMb.add((memory.at("file") + memory.at("shmem")) / 1024);
}

// Reads like "40.0 (39.8-40.3) MB: own 15.0, files and shared 25.0". The two parts are medians of
// their own and need not add up exactly to the first.
QString memoryParts(const IdleFigures &figures)
{
    return QStringLiteral("%1 (%2-%3) MB: own %4, files and shared %5")
        .arg(fmt(figures.rssMb.median(), 1), fmt(figures.rssMb.min(), 1), fmt(figures.rssMb.max(), 1),
             fmt(figures.anonMb.median(), 1), fmt(figures.fileMb.median(), 1));
}

// Ten seconds of the child doing nothing: strace counts its system calls, or, in the other
// rounds, the kernel's CPU account is read, so that tracing never inflates the CPU figure.
void idleWindow(qint64 pid, bool trace, Samples &calls, Samples &cpuMs, QString &top, QStringList &busyThreads)
{
    constexpr double kIdleSeconds = 10;
    // What the child still does for the window just shown or the run just ended belongs to them.
    sleepSeconds(0.25);
    // The two measurements exclude each other within a round, because each system call stops the
    // traced thread and costs it time.
    if (trace) {
        const SyscallCount c = countSyscalls(pid, kIdleSeconds);
        // A count of -1 is no measurement and is not recorded.
        if (c.calls >= 0)
            calls.add(double(c.calls));
        if (!c.top.isEmpty())
            top = c.top;
    } else {
        // The child is left alone between the two readings: no command is sent to it, since
        // answering one would wake it.
        const std::map<QString, TaskTime> before = taskTimes(pid);
        sleepSeconds(kIdleSeconds);
        const std::map<QString, TaskTime> after = taskTimes(pid);
        cpuMs.add((taskCpuSeconds(after) - taskCpuSeconds(before)) * 1000);
        // Names the threads behind a CPU figure above zero. Rounds in which nothing ran add no
        // text.
        const QString busy = busyTasks(pid, before, after);
        if (!busy.isEmpty())
            busyThreads << busy;
    }
}

IdleFigures gWindowIdle;
IdleFigures gLabelIdle;

// One round per process: a new label and a new window each time, so the memory figures start
// afresh. Fills gLabelIdle, gWindowIdle and gOneMb, which cpuRow, wallRow, idleRows and memoryRows
// turn into rows later.
void idleAndMemoryRounds()
{
    const QByteArray reply = HttpTestServer::okResponse(resultPage(kMiB - 64, kAddress));
    // Two rounds at the least, because even rounds trace and odd ones read the CPU account. With
    // --quick rounds(4) is 1, and one of the two kinds would have no values.
    for (int r = 0; r < std::max(2, rounds(4)); ++r) {
        const bool trace = r % 2 == 0;
        progress(QStringLiteral("idle, memory and 40 x 1 MB, round %1").arg(r + 1));
        {
            // The inner block ends the label's process before the window starts, so the two do not
            // share the machine while one of them is measured.
            auto label = startLabel();
            label->waitShown();
            idleWindow(label->pid(), trace, gLabelIdle.callsAfterStart, gLabelIdle.cpuAfterStartMs,
                       gLabelIdle.topAfterStart, gLabelIdle.busyAfterStart);
            addMemory(gLabelIdle, parseAnswer(label->command("rss")));
        }
        auto window = startWindow();
        window->waitShown();
        idleWindow(window->pid(), trace, gWindowIdle.callsAfterStart, gWindowIdle.cpuAfterStartMs,
                   gWindowIdle.topAfterStart, gWindowIdle.busyAfterStart);
        // Read before the run, since the 40 answers of 1 MB would otherwise count as idle memory.
        addMemory(gWindowIdle, parseAnswer(window->command("rss")));
        // On the window that has just been idle, so that the second idle period below shows what a
        // finished run leaves going on.
        measureFortyJobs(*window, reply, gOneMb);
        idleWindow(window->pid(), trace, gWindowIdle.callsAfterRun, gWindowIdle.cpuAfterRunMs, gWindowIdle.topAfterRun,
                   gWindowIdle.busyAfterRun);
    }
}

void idleRows()
{
    // Makes the two rows of one idle period. No goal is set for them in the table, but met still
    // says "yes" only if there was a round and the largest value is exactly 0; a single call or
    // any measurable CPU time gives "no" and counts in the exit code.
    auto row = [](const QString &when, const Samples &calls, const Samples &cpu, const QString &top,
                  const QStringList &busy, const Samples &labelCalls, const Samples &labelCpu,
                  const QString &labelTop) {
        addRow({QStringLiteral("Idle 10 s %1: system calls").arg(when),
                spread(calls, QString(), 0) + (top.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(top)),
                QStringLiteral("one-label Qt program: %1").arg(spread(labelCalls, QString(), 0))
                    + (labelTop.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(labelTop)),
                QStringLiteral("-"), QStringLiteral("none"), yesNo(!calls.empty() && calls.max() == 0)});
        addRow({QStringLiteral("Idle 10 s %1: CPU time").arg(when),
                spread(cpu, QStringLiteral("ms"), 3)
                    + (busy.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(busy.join(QStringLiteral("; ")))),
                QStringLiteral("one-label Qt program: %1").arg(spread(labelCpu, QStringLiteral("ms"), 3)),
                QStringLiteral("-"), QStringLiteral("none"), yesNo(!cpu.empty() && cpu.max() == 0)});
    };
    row(QStringLiteral("after start"), gWindowIdle.callsAfterStart, gWindowIdle.cpuAfterStartMs,
        gWindowIdle.topAfterStart, gWindowIdle.busyAfterStart, gLabelIdle.callsAfterStart, gLabelIdle.cpuAfterStartMs,
        gLabelIdle.topAfterStart);
    // The label's figures after its start stand here as well, because it has no run to be idle
    // after.
    row(QStringLiteral("after a 40 x 1 MB run"), gWindowIdle.callsAfterRun, gWindowIdle.cpuAfterRunMs,
        gWindowIdle.topAfterRun, gWindowIdle.busyAfterRun, gLabelIdle.callsAfterStart, gLabelIdle.cpuAfterStartMs,
        gLabelIdle.topAfterStart);
}

void memoryRows()
{
    const double payloadMb = 40.0 * double(HttpTestServer::okResponse(resultPage(kMiB - 64)).size()) / double(kMiB);
    const Samples idleRatios = pairedRatios(gWindowIdle.rssMb, gLabelIdle.rssMb);
    addRow({QStringLiteral("Memory when idle (resident)"), memoryParts(gWindowIdle),
            QStringLiteral("one-label Qt program: %1").arg(memoryParts(gLabelIdle)), spread(idleRatios, QString(), 3),
            QStringLiteral("<= 1.25 x floor"), yesNo(idleRatios.median() <= 1.25)});
    Samples floorPlusPayload;
    for (double floor : gLabelIdle.hwmMb.values)
        floorPlusPayload.add(floor + payloadMb);
    const Samples peakRatios = pairedRatios(gOneMb.peakMb, floorPlusPayload);
    addRow({QStringLiteral("Memory peak, 40 x 1 MB run (resident)"), spread(gOneMb.peakMb, QStringLiteral("MB"), 1),
            QStringLiteral("one-label peak %1 + payload %2 MB = %3 MB")
                .arg(spread(gLabelIdle.hwmMb, QStringLiteral("MB"), 1), fmt(payloadMb, 1),
                     fmt(floorPlusPayload.median(), 1)),
            spread(peakRatios, QString(), 3), QStringLiteral("<= 1.2 x (floor + payload)"),
            yesNo(peakRatios.median() <= 1.2)});
}

// Longest gap of the 1 ms tick while the window has nothing to do: the watch's own floor.
void watchIdle(Child &window, Samples &idle)
{
    // One second without work. The longest gap found here shows how exact the tick is on this
    // machine, which a stall figure has to be read against.
    const auto v = parseAnswer(window.command("idlewatch ms=1000"));
    if (v.count("stall"))
        idle.add(v.at("stall") * 1000);
}

// Takes the raw answer lines, one per round. expectAnswers is false for servers that are meant to
// fail the jobs, where missing answers are no loss.
void stallRow(const QString &figure, const std::vector<QByteArray> &answers, const Samples &idle, bool expectAnswers)
{
    Samples stall;
    bool complete = true;
    for (const QByteArray &a : answers) {
        const auto v = parseAnswer(a);
        if (v.count("stall"))
            stall.add(v.at("stall") * 1000);
        // Each round must bring an answer for each of its jobs. The test for the key comes first,
        // because at() would throw for an empty line after a timeout.
        if (expectAnswers)
            complete = complete && v.count("answers") && v.at("answers") == v.at("jobs");
    }
    // The longest stall of all rounds is judged, not the median: one freeze is what a user
    // notices. Without any stall value the row is "no".
    addRow({figure + (complete ? QString() : QStringLiteral(" (answers lost)")), spread(stall, QStringLiteral("ms"), 1),
            QStringLiteral("1 ms tick of the idle window: %1").arg(spread(idle, QStringLiteral("ms"), 1)),
            QStringLiteral("worst %1 ms").arg(fmt(stall.max(), 1)), QStringLiteral("< 50 ms"),
            yesNo(complete && !stall.empty() && stall.max() < 50)});
}

void stallRows(Child &window)
{
    progress(QStringLiteral("stalls"));
    {
        const QByteArray reply = HttpTestServer::okResponse(resultPage(kMiB - 64, kAddress));
        std::vector<QByteArray> answers;
        Samples idle;
        for (int r = 0; r < rounds(3); ++r) {
            // A new server for each round, while the window stays the same.
            HttpTestServer server([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
            watchIdle(window, idle);
            answers.push_back(window.command(runArguments(server.port(), 8, 5, "watch=1")));
        }
        stallRow(QStringLiteral("Longest stall of the window, 40 x 1 MB run"), answers, idle, true);
    }
    {
        // The proxy answers every request; only its name takes a second to resolve.
        HttpTestServer proxy;
        // The jobs go through this proxy, so the program must resolve its name first;
        // resolvems=1000 in the command asks for the delay of one second.
        const QByteArray where = "proxy=proxy.langsam.test:" + QByteArray::number(proxy.port());
        std::vector<QByteArray> answers;
        Samples idle;
        for (int r = 0; r < rounds(3); ++r) {
            watchIdle(window, idle);
            answers.push_back(window.command(runArguments(0, 3, 1, "watch=1 resolvems=1000 " + where)));
        }
        stallRow(QStringLiteral("Longest stall, proxy name resolving in 1 s (3 jobs)"), answers, idle, true);
    }
    {
        // A time limit of 2 s (SockTimeOut 200000) keeps the rounds short.
        FullBacklogListener listener;
        const QByteArray where = "proxy=proxy.voll.test:" + QByteArray::number(listener.port());
        std::vector<QByteArray> answers;
        Samples idle;
        // Stops as soon as the listener's queue is no longer full, for then a connection could
        // succeed and the round would measure something else. If it is not full at the start, no
        // answers are collected and the row comes out as "no".
        for (int r = 0; r < rounds(3) && listener.full(); ++r) {
            watchIdle(window, idle);
            answers.push_back(window.command(runArguments(0, 1, 1, "watch=1 timeout=200000 " + where)));
        }
        // No job can be answered here, so lost answers are not counted against the row.
        stallRow(QStringLiteral("Longest stall, proxy that never accepts (time limit 2 s)"), answers, idle, false);
    }
}

// ---- https -----------------------------------------------------------------------------

// The https rows' engine host: the window's host table and curl's --resolve give it 127.0.0.1,
// and the TLS server's certificate, from the test authority, names it.
constexpr char kTlsHost[] = "www.beispiel.de";

CurlServer tlsServer(std::uint16_t port)
{
    const QString where = QStringLiteral("%1:%2").arg(QLatin1String(kTlsHost)).arg(port);
    // The test authority is curl's only trust, as it is the window's. --no-sessionid: every
    // transfer makes its handshake in full, as the program does; curl would otherwise resume
    // its session from the second transfer on.
    return {QStringLiteral("https://%1/").arg(where),
            {QStringLiteral("--cacert"), TestCertificates::shared().authorityFile(), QStringLiteral("--capath"),
             TestCertificates::shared().emptyFolder(), QStringLiteral("--resolve"),
             where + QStringLiteral(":127.0.0.1"), QStringLiteral("--no-sessionid")}};
}

// A TLS server for the https rows, answering "/tiny" with a few bytes and everything else with
// reply (or with reply's fault before the request).
std::unique_ptr<TlsTestServer> startTlsServer(const TlsTestServer::Reply &reply)
{
    auto server = std::make_unique<TlsTestServer>(TestCertificates::shared().leaf({kTlsHost}));
    // A fault takes effect before a request can be read, so a handler choosing by the request
    // would have nothing to choose by. The fixed reply is set instead.
    if (reply.fault != TlsTestServer::Fault::None) {
        server->setReply(reply);
        return server;
    }
    server->setHandler([reply](const QByteArray &request) {
        if (request.startsWith("GET /tiny "))
            return TlsTestServer::Reply{HttpTestServer::okResponse("ok")};
        return reply;
    });
    return server;
}

// The window of the https rows: the test authority is the only one it trusts.
std::unique_ptr<Child> startTlsWindow()
{
    // A copy, so the other windows keep the system's trust store. SSL_CERT_FILE and SSL_CERT_DIR
    // replace OpenSSL's default places; the empty folder matters as much as the file, because the
    // system's certificates would otherwise still be found.
    QProcessEnvironment environment = gSetup.environment;
    environment.insert(QStringLiteral("SSL_CERT_FILE"), TestCertificates::shared().authorityFile());
    environment.insert(QStringLiteral("SSL_CERT_DIR"), TestCertificates::shared().emptyFolder());
    return std::make_unique<Child>(gSetup.window, QStringList{QStringLiteral("--folder"), gSetup.folder}, environment);
}

// Every page of the engines asked from the TLS server at port.
QByteArray tlsArguments(std::uint16_t port, int engines, int pages, const QByteArray &extra = QByteArray())
{
    // The plain port is given as 0 and the TLS port as an extra word: "run port=0 engines=1
    // pages=1 tls=4433".
    return runArguments(0, engines, pages, "tls=" + QByteArray::number(port) + (extra.isEmpty() ? "" : " " + extra));
}

void tlsReceiveRow(Child &window)
{
    progress(QStringLiteral("receiving 20 MB over TLS"));
    const QByteArray reply = HttpTestServer::okResponse(resultPage(20 * kMiB - 64, kAddress));
    // Serves the same bytes over plain HTTP for all the rounds, so that the cost of TLS can be
    // read off within one row.
    HttpTestServer plain([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
    Samples program;
    Samples received;
    Samples cpu;
    Samples overPlain;
    Samples memory;
    Samples null;
    bool complete = true;
    for (int r = 0; r < rounds(15); ++r) {
        // Made anew in each round, with a port of its own, which is why curl's options are built
        // again as well.
        const auto server = startTlsServer({reply});
        const CurlServer curl = tlsServer(server->port());
        const auto answer = parseAnswer(window.command(tlsArguments(server->port(), 1, 1)));
        complete = complete && answer.count("answers") && answer.at("answers") == 1;
        const double toMemory = curlTransfer(curl, gSetup.shm + QStringLiteral("/answer")) * 1000;
        null.add(curlTransfer(curl, QStringLiteral("/dev/null")) * 1000);
        const auto plainAnswer = parseAnswer(window.command(runArguments(plain.port(), 1, 1)));
        // For information only and not paired with anything, so it may have its own number of
        // rounds.
        if (plainAnswer.count("verdict") && plainAnswer.at("verdict") > 0)
            overPlain.add(plainAnswer.at("verdict") * 1000);
        // The four series grow together; the ratio to curl depends on program and memory staying
        // in step.
        if (answer.count("verdict") && answer.at("verdict") > 0 && toMemory > 0) {
            program.add(answer.at("verdict") * 1000);
            received.add(answer.at("answer") * 1000);
            cpu.add(answer.at("cpu") * 1000);
            memory.add(toMemory);
        }
    }
    const Samples ratios = pairedRatios(program, memory);
    addRow({QStringLiteral("Receiving 20 MB over TLS: Start click to the coloured cell%1")
                .arg(complete ? "" : " (answer lost)"),
            spread(program, QStringLiteral("ms"), 1)
                + QStringLiteral("; of which receiving %1, colouring %2 ms; CPU %3; the same answer over plain "
                                 "HTTP: %4")
                      .arg(fmt(received.median(), 1), fmt(program.median() - received.median(), 1),
                           spread(cpu, QStringLiteral("ms"), 1), spread(overPlain, QStringLiteral("ms"), 1)),
            QStringLiteral("curl to memory over TLS: %1; to /dev/null over TLS: %2")
                .arg(spread(memory, QStringLiteral("ms"), 1), spread(null, QStringLiteral("ms"), 1)),
            spread(ratios, QString(), 2), QStringLiteral("<= 1.2 x curl to memory"),
            yesNo(complete && !ratios.empty() && ratios.median() <= 1.2)});
}

void tlsCpuRow(Child &window)
{
    progress(QStringLiteral("40 x 100 KB runs over TLS"));
    const QByteArray reply = HttpTestServer::okResponse(resultPage(100 * 1024 - 64, kAddress));
    RunFigures figures;
    for (int r = 0; r < rounds(5); ++r) {
        {
            const auto server = startTlsServer({reply});
            const auto answer = parseAnswer(window.command(tlsArguments(server->port(), 8, 5)));
            figures.complete = figures.complete && answer.count("answers") && answer.at("answers") == 40;
            const double curlMs = curlCpuFor(tlsServer(server->port()), 40) * 1000;
            if (answer.count("cpu") && curlMs > 0) {
                figures.cpuMs.add(answer.at("cpu") * 1000);
                figures.curlCpuMs.add(curlMs);
                figures.wall.add(answer.at("wall"));
            }
        }
        const auto server = startTlsServer({"HTTP/1.0 200 OK\r\n\r\nok"});
        const auto answer = parseAnswer(window.command(tlsArguments(server->port(), 8, 5)));
        if (answer.count("cpu"))
            figures.emptyCpuMs.add(answer.at("cpu") * 1000);
    }
    cpuRow(QStringLiteral("100 KB"), figures, figures.emptyCpuMs, QStringLiteral("over TLS"),
           QStringLiteral("; wall time %1").arg(spread(figures.wall, QStringLiteral("s"), 3)), 1.2);
}

// Rounds of one watched run against a fresh TLS server each, as one stall row.
void tlsStallRow(Child &window, const QString &figure, const TlsTestServer::Reply &reply, int engines, int pages,
                 const QByteArray &extra, bool expectAnswers)
{
    std::vector<QByteArray> answers;
    Samples idle;
    for (int r = 0; r < rounds(3); ++r) {
        // A new server per round, so that nothing of an earlier round's connections is left on its
        // side.
        const auto server = startTlsServer(reply);
        watchIdle(window, idle);
        answers.push_back(window.command(tlsArguments(server->port(), engines, pages, "watch=1 " + extra)));
    }
    stallRow(figure, answers, idle, expectAnswers);
}

void tlsStallRows(Child &window)
{
    progress(QStringLiteral("stalls over TLS"));
    // Eight engines with five pages make the 40 handshakes. The pages are small, so the row is
    // mainly about the handshakes, while the next one has a single handshake and much data to
    // decrypt.
    tlsStallRow(window, QStringLiteral("Longest stall, 40 TLS handshakes (40 x 100 KB over TLS)"),
                {HttpTestServer::okResponse(resultPage(100 * 1024 - 64, kAddress))}, 8, 5, QByteArray(), true);
    tlsStallRow(window, QStringLiteral("Longest stall, receiving 20 MB over TLS"),
                {HttpTestServer::okResponse(resultPage(20 * kMiB - 64, kAddress))}, 1, 1, QByteArray(), true);
    // A time limit of 2 s (SockTimeOut 200000) keeps the rounds short.
    tlsStallRow(window,
                QStringLiteral("Longest stall, TLS servers that never answer the handshake (3 jobs, time limit 2 s)"),
                {QByteArray(), TlsTestServer::Fault::SilentHandshake}, 3, 1, "timeout=200000", false);
}

void tlsRows()
{
    // A window of its own, because the trust store comes from the environment and that is fixed
    // when a process starts.
    auto window = startTlsWindow();
    window->waitShown();
    // The first https job loads the TLS module, makes the process's TLS context and reads the
    // trust store.
    const auto server = startTlsServer({HttpTestServer::okResponse("ok")});
    // The answer is not looked at: this run just keeps one-time set-up costs out of the first
    // measured round.
    window->command(tlsArguments(server->port(), 1, 1));
    tlsReceiveRow(*window);
    tlsCpuRow(*window);
    tlsStallRows(*window);
}

// The verdicts after the address was edited: every answer scanned again, against one plain
// pass over the same bytes (memchr for a byte no page holds: the speed of memory).
void scanRows()
{
    progress(QStringLiteral("scan"));
    // 40 pages of 1 MB and 8 of 8 MB, 40 and 64 MB in total. The larger pages show whether the
    // time per byte holds as a page grows.
    for (const auto &[mib, count] : {std::pair<int, int>{1, 40}, std::pair<int, int>{8, 8}}) {
        RunState state;
        FlexGrid grid;
        grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
        // Engine e is put in grid row e, below the heading row, so rows and engines both count
        // from 1. The colour check after the rounds reads the cells through the same mapping.
        for (int e = 1; e <= kEngineCount; ++e) {
            grid.addItem(QStringLiteral("e%1").arg(e));
            state.EngineEnabled[e] = 1;
            state.EngineRow[e] = e;
        }
        // Fills the grid page by page: with eight engines job 8 is engine 8 on page 1, and job 9
        // is (9 - 1) % 8 + 1 = engine 1 on page (9 - 1) / 8 + 1 = 2. Jobs with odd numbers get a
        // page with the address, the others one without.
        for (int j = 1; j <= count; ++j) {
            state.JobEngine[j] = (j - 1) % kEngineCount + 1;
            state.JobPage[j] = (j - 1) / kEngineCount + 1;
            state.setJobResult(
                j, HttpTestServer::okResponse(resultPage(mib * kMiB - 64, j % 2 ? kAddress : QByteArray())));
        }
        state.JobCount = count;
        GridPainter painter;
        // Two different texts that are found in the same pages. Switching between them makes the
        // kept verdicts useless and forces a scan, while the expected colours stay the same.
        const QStringList addresses{QStringLiteral("www.kunde.de"), QStringLiteral("www.kunde.de/")};
        // Paints with the second address, so that round 0, which uses the first, is already an
        // edit and has to scan.
        painter.PaintGrid(state, grid, addresses[1]);
        Samples program;
        Samples memory;
        int found = 0;
        for (int r = 0; r < rounds(9); ++r) {
            std::int64_t t0 = monotonicNs();
            painter.PaintGrid(state, grid, addresses[r % 2]);
            // Nanoseconds to milliseconds, then divided by the number of pages, so the rows for 40
            // and for 8 pages can be compared.
            program.add(double(monotonicNs() - t0) / 1e6 / count);
            t0 = monotonicNs();
            for (int j = 1; j <= count; ++j) {
                const QByteArray &page = state.JobResult(j);
                // memchr has to run through to the end because the byte does not occur. found
                // gives the result a use, so the pass cannot be optimised away, and is later
                // checked to be 0: a hit would mean that a pass stopped early.
                found += memchr(page.constData(), 0x01, size_t(page.size())) != nullptr ? 1 : 0;
            }
            memory.add(double(monotonicNs() - t0) / 1e6 / count);
        }
        if (mib == 1) {
            // Kept verdicts: a repaint that changes nothing scans nothing.
            Samples unchanged;
            // The timed rounds may have ended with the other address. This call does the scanning,
            // so the repaints below find all verdicts ready.
            painter.PaintGrid(state, grid, addresses[1]);
            for (int r = 0; r < rounds(9); ++r) {
                const std::int64_t t0 = monotonicNs();
                // A single repaint would be too short to time well, so a hundred are timed
                // together and divided.
                for (int i = 0; i < 100; ++i)
                    painter.PaintGrid(state, grid, addresses[1]);
                unchanged.add(double(monotonicNs() - t0) / 1e6 / 100);
            }
            addRow({QStringLiteral("Repaint with nothing changed, 40 x 1 MB answers (per call)"),
                    spread(unchanged, QStringLiteral("ms"), 4), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("< 1 ms"), yesNo(unchanged.max() < 1)});
        }
        int green = 0;
        for (int j = 1; j <= count; ++j)
            green += grid.cellBackColor(state.EngineRow[state.JobEngine[j]], state.JobPage[j]) == CellColor::Green;
        // The jobs with odd numbers must be green: (40 + 1) / 2 = 20 and (8 + 1) / 2 = 4. A fast
        // scan with wrong colours does not meet the goal.
        const bool right = found == 0 && green == (count + 1) / 2;
        const Samples ratios = pairedRatios(program, memory);
        // Megabytes per second from the median time per page: 1 MB in 0.5 ms is 1 / 0.0005 = 2000.
        const double rate = double(mib) / (program.median() / 1000);
        addRow({QStringLiteral("Verdicts after an address edit, %1 x %2 MB result pages (per page)%3")
                    .arg(count)
                    .arg(mib)
                    .arg(right ? "" : " (wrong colours)"),
                spread(program, QStringLiteral("ms"), 3) + QStringLiteral(", %1 MB/s").arg(fmt(rate, 0)),
                QStringLiteral("memchr pass over the same bytes: %1").arg(spread(memory, QStringLiteral("ms"), 3)),
                spread(ratios, QString(), 2), QStringLiteral("<= 1.2"), yesNo(right && ratios.median() <= 1.2)});
    }
}

// The longest the GUI thread stands still from the moment a 64 MiB answer arrives until its cell
// tells the address's place: the links taken on the thread, then on the GUI thread the list kept
// in the run state (the previous run's list freed), the first link holding the address sought
// and the grid painted, and an address edit that tests the links again; against the same 1 ms
// tick with nothing to do.
void linkStallRow(const QString &what, const QByteArray &body)
{
    // The address the page is read against, so it must suit the engine host set below.
    const QString jobUrl = QStringLiteral("http://www.google.de/search?q=Gartenbau&start=10");
    // The least state one job needs: engine 2 in grid row 1, its page 1 in column 1. The tool tip
    // is read from that cell at the end of each round.
    auto state = std::make_unique<RunState>();
    state->JobCount = 1;
    state->JobEngine[1] = 2;
    state->JobPage[1] = 1;
    state->EngineHost[2] = QStringLiteral("www.google.de");
    state->EngineTable[2][1] = QStringLiteral("Google.de");
    state->EngineEnabled[2] = true;
    state->EngineRow[2] = 1;
    state->JobUrl[1] = jobUrl;
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
    grid.addItem(QStringLiteral("Google.de"));
    const QByteArray answer = HttpTestServer::okResponse(body);
    const QString address = QString::fromLatin1(kAddress);
    // An address edit: one letter taken off, found in the page again.
    const QString edited = address.chopped(1);
    // The previous run's links, as long as this run's.
    state->setJobResult(1, answer);
    // setJobResult has to come first: the version read here is the one it left, and it ties this
    // list to that answer.
    state->setJobLinks(1, state->jobResultVersion(1),
                       ResultLinks::take(answer, jobUrl, state->EngineHost[2], TermCharset::CodePageText));
    Samples stall;
    Samples idle;
    Samples readMs;
    bool complete = true;
    // Runs the event loop until done() is true and returns the longest time in ms between two
    // ticks. A blocked thread cannot serve the timer, so its standstill shows as a gap. With ticks
    // at 1, 2 and 9 ms and the end at 15 ms the gaps are 1, 1, 7 and 6, and the result is 7.
    auto longestGap = [](const std::function<bool()> &done, const std::function<void()> &begin) {
        QTimer tick;
        // Qt's default timer type may shift its ticks to save wake-ups; the gaps are to come from
        // the work alone.
        tick.setTimerType(Qt::PreciseTimer);
        std::int64_t last = monotonicNs();
        std::int64_t longest = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const std::int64_t now = monotonicNs();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start(1);
        // Set again directly before begin(), so that a begin() which blocks the thread counts and
        // the starting of the timer does not.
        last = monotonicNs();
        begin();
        // Sleeps until something happens. The running tick guarantees a wake-up, so done() is
        // looked at again soon even if nothing else arrives.
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Adds the stretch from the last tick to the end, which no tick has recorded: done() can
        // become true in the same turn that blocked the thread.
        return double(std::max(longest, monotonicNs() - last)) / 1e6;
    };
    for (int r = 0; r < rounds(5); ++r) {
        // Stores the answer again, so that the round starts from a new arrival, while the links of
        // the round before are still in the state to be replaced.
        state->setJobResult(1, answer);
        GridPainter painter;
        // Done before the clock starts: the colour of the cell is not what is timed here.
        painter.PaintGrid(*state, grid, address);
        bool editPainted = false;
        // Called when the links have been taken. It captures locals of this round by reference,
        // which holds because longestGap does not return before editPainted is set.
        LinkTaker taker(*state, [&] {
            painter.PaintGrid(*state, grid, address);
            // The edit is painted in a later turn of the event loop, as a key press would come.
            // Inside the same call the two paintings would add up to one standstill.
            QTimer::singleShot(0, [&] {
                painter.PaintGrid(*state, grid, edited);
                editPainted = true;
            });
        });
        const std::int64_t t0 = monotonicNs();
        // answerStored() is the begin step, so whatever it does on the GUI thread itself is part
        // of the first gap.
        stall.add(longestGap([&] { return editPainted; }, [&] { taker.answerStored(1); }));
        readMs.add(double(monotonicNs() - t0) / 1e6);
        // Asked of the model as a view would ask it. Row 1 and column 1 are the engine's row and
        // its first page.
        const QString tip = grid.model()->index(1, 1).data(Qt::ToolTipRole).toString();
        // Links must be kept for the job and the tip must say that the address was found; without
        // that the stall would be that of work not done.
        complete = complete && state->jobLinks(1) != nullptr && !state->jobLinks(1)->isEmpty()
                   && tip.startsWith(QStringLiteral("Google.de, Seite 1: Adresse gefunden"));
        // 300 ms of the same tick with nothing started, taken in each round beside the real one.
        const std::int64_t until = monotonicNs() + 300 * 1000000LL;
        idle.add(longestGap([&] { return monotonicNs() >= until; }, [] {}));
    }
    addRow({QStringLiteral("Longest stall from the arrival of %1 until its cell tells the place%2")
                .arg(what, complete ? "" : " (links lost)"),
            spread(stall, QStringLiteral("ms"), 1)
                + QStringLiteral("; the cell told after %1").arg(spread(readMs, QStringLiteral("ms"), 0)),
            QStringLiteral("1 ms tick with nothing to do: %1").arg(spread(idle, QStringLiteral("ms"), 1)),
            QStringLiteral("worst %1 ms").arg(fmt(stall.max(), 1)), QStringLiteral("< 50 ms"),
            yesNo(complete && !stall.empty() && stall.max() < 50)});
}

// Taking the result links of one answer, against one plain pass over the same bytes; then the
// longest the GUI thread stands still while the cell of a 64 MiB answer comes to tell its place.
void linkRows()
{
    progress(QStringLiteral("result links"));
    const QString jobUrl = QStringLiteral("http://www.google.de/search?q=Gartenbau&start=10");
    const QString engineHost = QStringLiteral("www.google.de");
    // Two sizes, so that a cost growing faster than the page would show in the MB/s of the second
    // row.
    for (const int mib : {1, 8}) {
        const QByteArray answer = HttpTestServer::okResponse(resultPage(mib * kMiB - 64, kAddress));
        Samples program;
        Samples memory;
        qsizetype links = 0;
        int found = 0;
        // More rounds for the small page, whose single readings are shorter and so scatter more.
        for (int r = 0; r < rounds(mib == 1 ? 15 : 9); ++r) {
            std::int64_t t0 = monotonicNs();
            const LinkList taken = ResultLinks::take(answer, jobUrl, engineHost, TermCharset::CodePageText);
            program.add(double(monotonicNs() - t0) / 1e6);
            // The number of the last round is kept for the row. A 0 marks the row with "(no
            // links)".
            links = taken.size();
            t0 = monotonicNs();
            found += memchr(answer.constData(), 0x01, size_t(answer.size())) != nullptr ? 1 : 0;
            memory.add(double(monotonicNs() - t0) / 1e6);
        }
        const Samples ratios = pairedRatios(program, memory);
        const double rate = double(mib) / (program.median() / 1000);
        // For information only: met is "-", which main does not count as a missed goal. The ratio
        // is printed without decimals.
        addRow({QStringLiteral("Result links of a %1 MB result page (per page)%2")
                    .arg(mib)
                    .arg(found == 0 && links > 0 ? "" : " (no links)"),
                spread(program, QStringLiteral("ms"), 2)
                    + QStringLiteral(", %1 MB/s, %2 links").arg(fmt(rate, 0)).arg(links),
                QStringLiteral("memchr pass over the same bytes: %1").arg(spread(memory, QStringLiteral("ms"), 3)),
                spread(ratios, QString(), 0), QStringLiteral("- (information)"), QStringLiteral("-")});
    }

    linkStallRow(QStringLiteral("a 64 MiB result page"), resultPage(kMaxAnswerBytes - 64, kAddress));
    // Two links in 70 bytes, the address only in the text: as many links as an answer can hold,
    // and every one of them tested for the address.
    const QByteArray dense = "<p><a href=\"http://www.eins.de/\">E</a><a href=\"http://zwei.de/\">Z</a>\n";
    // Stands at the very end and outside any link, so neither a link's address nor an early hit
    // can shorten the search.
    const QByteArray text = "<p>" + kAddress + "</p>";
    // Whole copies only, by integer division: 64 MiB / 70 bytes is about 958 000 copies, or 1.9
    // million links. The room for text is taken off first, so that the page keeps to the limit
    // with it.
    QByteArray densePage = dense.repeated((kMaxAnswerBytes - 64 - text.size()) / dense.size()) + text;
    linkStallRow(QStringLiteral("a 64 MiB answer of 1.9 M links"), densePage);
}

// The <a href> of page (UTF-8) by libxml2's HTML parser, which read the result links before the
// reader of our own did: the comparison row's pass, with the options it was used with.
qsizetype libxml2Links(const QByteArray &page)
{
    htmlParserCtxtPtr parser = htmlCreateMemoryParserCtxt(page.constData(), int(page.size()));
    if (parser == nullptr)
        return 0;
    htmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    sax.startElement = [](void *context, const xmlChar *name, const xmlChar **attributes) {
        if (name[0] != 'a' || name[1] != '\0')
            return;
        for (const xmlChar **a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
            if (a[1] != nullptr && strcmp(reinterpret_cast<const char *>(a[0]), "href") == 0) {
                ++*static_cast<qsizetype *>(context);
                return;
            }
        }
    };
    memcpy(parser->sax, &sax, sizeof sax);
    qsizetype links = 0;
    parser->userData = &links;
    xmlSwitchEncoding(parser, XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                                   | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
    htmlParseDocument(parser);
    htmlFreeParserCtxt(parser);
    return links;
}

// Reading the links of a result page with their ancestors, by the reader of our own, against the
// floor of any reader: a memchr loop that stops at every '<' of the same page (UTF-8, as the
// reader takes it); libxml2's HTML parser over the same page, for comparison.
void readerRows()
{
    progress(QStringLiteral("reader"));
    const QByteArray page = CodePage::toUnicode(resultPage(kMiB - 64, kAddress)).toUtf8();
    const std::string_view bytes(page.constData(), std::size_t(page.size()));
    constexpr int kPasses = 10;
    PageLinks reader;
    // The page's results as a row of the user's own engines reads them: its own result selector
    // on a host without a built-in rule.
    const std::optional<ResultRule> rule = rowRule("www.suche.example", "p.g > a:not(.fl)", "", "");
    Samples withRule;
    std::size_t results = 0;
    // A run is told the page's other links too, which it keeps beside the results.
    Samples withWatch;
    std::size_t others = 0;
    ReadingWatch watch;
    watch.otherLink = [&others](std::string_view) { ++others; };
    Samples program;
    Samples floor;
    Samples libxml;
    qsizetype links = 0;
    qsizetype stops = 0;
    qsizetype libxmlLinks = 0;
    for (int r = 0; r < rounds(15); ++r) {
        std::int64_t t0 = monotonicNs();
        for (int i = 0; i < kPasses; ++i) {
            links = 0;
            reader.read(bytes,
                        [&links](std::string_view, const std::vector<const ElementStack::Element *> &) { ++links; });
        }
        program.add(double(monotonicNs() - t0) / 1e6 / kPasses);
        t0 = monotonicNs();
        for (int i = 0; i < kPasses; ++i)
            results = readResults(bytes, "http://www.suche.example/search?q=Gartenbau", *rule).targets.size();
        withRule.add(double(monotonicNs() - t0) / 1e6 / kPasses);
        t0 = monotonicNs();
        for (int i = 0; i < kPasses; ++i) {
            others = 0;
            results = readResults(bytes, "http://www.suche.example/search?q=Gartenbau", *rule, watch).targets.size();
        }
        withWatch.add(double(monotonicNs() - t0) / 1e6 / kPasses);
        t0 = monotonicNs();
        for (int i = 0; i < kPasses; ++i) {
            stops = 0;
            const char *p = page.constData();
            const char *const end = p + page.size();
            while ((p = static_cast<const char *>(memchr(p, '<', size_t(end - p)))) != nullptr) {
                ++stops;
                ++p;
            }
        }
        floor.add(double(monotonicNs() - t0) / 1e6 / kPasses);
        t0 = monotonicNs();
        libxmlLinks = libxml2Links(page);
        libxml.add(double(monotonicNs() - t0) / 1e6);
    }
    const QString yardstick = QStringLiteral("a memchr loop that stops at every <: %1, %2 stops")
                                  .arg(spread(floor, QStringLiteral("ms"), 3))
                                  .arg(stops);
    const Samples ratios = pairedRatios(program, floor);
    const double rate = double(page.size()) / double(kMiB) / (program.median() / 1000);
    addRow(
        {QStringLiteral("Reading the results of a 1 MB result page%1").arg(links > 0 ? "" : " (no links)"),
         spread(program, QStringLiteral("ms"), 3) + QStringLiteral(", %1 MB/s, %2 links").arg(fmt(rate, 0)).arg(links),
         yardstick, spread(ratios, QString(), 1), QStringLiteral("<= 8"), yesNo(links > 0 && ratios.median() <= 8)});
    const Samples ruleRatios = pairedRatios(withWatch, floor);
    addRow({QStringLiteral("Reading the results of a 1 MB result page with its rule%1, as a run: told the other links")
                .arg(results > 0 ? "" : " (no results)"),
            spread(withWatch, QStringLiteral("ms"), 3)
                + QStringLiteral(", %1 results, %2 other links").arg(results).arg(others),
            yardstick, spread(ruleRatios, QString(), 1), QStringLiteral("<= 8"),
            yesNo(results > 0 && ruleRatios.median() <= 8)});
    addRow({QStringLiteral("Reading the results of a 1 MB result page with its rule, without the other links"),
            spread(withRule, QStringLiteral("ms"), 3) + QStringLiteral(", %1 results").arg(results), yardstick,
            spread(pairedRatios(withRule, floor), QString(), 1), QStringLiteral("- (information)"),
            QStringLiteral("-")});
    addRow({QStringLiteral("Reading the results of a 1 MB result page with libxml2 (for comparison)"),
            spread(libxml, QStringLiteral("ms"), 3) + QStringLiteral(", %1 links").arg(libxmlLinks), yardstick,
            spread(pairedRatios(libxml, floor), QString(), 1), QStringLiteral("- (information)"), QStringLiteral("-")});
}

// The growth of verlauf.sqlite per 40-job run: runs of forty jobs as a typical run leaves them
// (ten result links per answer, the address found on a few pages, reasons on the others) saved
// one transaction each, the file closed (and so checkpointed) after each round.
void historySizeRows()
{
    progress(QStringLiteral("history file growth"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("verlauf.sqlite"));
    // Enough runs that the growth of the file, which happens in whole pages, averages out per run.
    constexpr int kRunsPerRound = 100;
    Samples perRun;
    Samples payload;
    bool saved = true;
    // Counts on through all the rounds, so each saved run is made from a number of its own.
    int seed = 0;
    // A new QFileInfo per call, since one that is kept may answer from its cache.
    auto fileSize = [&path] { return double(QFileInfo(path).size()); };
    // The first runs give the file its tables; the rounds measure the file as it grows on.
    {
        HistoryStore store(path, QStringLiteral("bench-history"));
        saved = store.save(sampleRun(seed++)) > 0;
    }
    for (int r = 0; r < rounds(5); ++r) {
        // The file is measured while no store is open. The inner block destroys the store, and
        // with it closes the file, before the size is read again.
        const double before = fileSize();
        double texts = 0;
        {
            HistoryStore store(path, QStringLiteral("bench-history"));
            for (int i = 0; i < kRunsPerRound; ++i) {
                const RunRecord run = sampleRun(seed++);
                // What the run holds: its texts in UTF-8 and four bytes per number.
                texts += double(run.address.toUtf8().size() + run.term.toUtf8().size() + 24 + 3 * 4);
                for (const EngineRecord &engine : run.engines)
                    texts += double(engine.name.toUtf8().size() + engine.address.toUtf8().size() + 4 * 4);
                for (const JobRecord &job : run.jobs)
                    texts += double(job.reason.toUtf8().size() + job.link.toUtf8().size() + 8 * 4);
                // save() must give a number above 0 to count as saved. After one failure the &&
                // skips the saving of all the remaining runs, and the row reports lost runs.
                saved = saved && store.save(run) > 0;
            }
        }
        // Bytes per round to KB per run: a growth of 1024000 bytes over 100 runs is 1024000 / 100
        // / 1024 = 10 KB.
        perRun.add((fileSize() - before) / kRunsPerRound / 1024);
        payload.add(texts / kRunsPerRound / 1024);
    }
    const Samples ratios = pairedRatios(perRun, payload);
    // The largest round is held against the 20 KB, and only if all runs were saved. The ratio
    // shows what indexes and page structure add to the bare content.
    addRow({QStringLiteral("Growth of verlauf.sqlite per 40-job run%1").arg(saved ? "" : " (runs lost)"),
            spread(perRun, QStringLiteral("KB"), 2),
            QStringLiteral("the run's texts and numbers: %1").arg(spread(payload, QStringLiteral("KB"), 2)),
            spread(ratios, QString(), 2), QStringLiteral("< 20 KB"),
            yesNo(saved && !perRun.empty() && perRun.max() < 20)});
}

// A verlauf.sqlite of pairs x runsPerPair runs, each of eight engines with five pages (40 jobs),
// one run a day, every engine found somewhere, written as the store writes them. With more than
// one address, each run is a list's fetch: the own address's run and one run per competitor,
// read from the same pages, so terms x addresses pairs.
void fillHistory(const QString &path, int pairs, int runsPerPair, int addresses = 1)
{
    const QString name = QStringLiteral("bench-history-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        for (const QString &statement : HistorySchema::createStatements())
            query.exec(statement);
        db.transaction();
        QSqlQuery run(db);
        run.prepare(QStringLiteral("INSERT INTO runs (id, start_utc, address, term, pages, ending, fetch_run,"
                                   " address_order) VALUES (?, ?, ?, ?, 5, 1, ?, ?)"));
        QSqlQuery engine(db);
        engine.prepare(QStringLiteral("INSERT INTO run_engines VALUES (?, ?, ?, 'http://www.beispiel.de/', ?, ?)"));
        QSqlQuery job(db);
        job.prepare(QStringLiteral("INSERT INTO jobs VALUES (?, ?, ?, ?, '', 200, ?, ?, ?, 10, 30000)"));
        const QDateTime first = QDateTime::fromString(QStringLiteral("2024-01-01T08:00:00Z"), Qt::ISODate);
        qint64 id = 0;
        for (int p = 0; p < pairs; ++p) {
            for (int r = 0; r < runsPerPair; ++r) {
                const qint64 own = id + 1;
                for (int a = 0; a < addresses; ++a) {
                    ++id;
                    run.addBindValue(id);
                    run.addBindValue(first.addDays(r).addSecs(p).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
                    // One list's addresses share every term; a single address is a pair's own.
                    run.addBindValue(addresses == 1 ? QStringLiteral("www.kunde%1.de").arg(p)
                                                    : QStringLiteral("www.kunde%1.de").arg(a));
                    run.addBindValue(QStringLiteral("begriff %1").arg(p));
                    run.addBindValue(a == 0 ? QVariant() : QVariant(own));
                    run.addBindValue(a);
                    run.exec();
                    for (int e = 1; e <= 8; ++e) {
                        const int place = 1 + (r * 7 + e * 3 + p + a * 11) % 50;
                        engine.addBindValue(id);
                        engine.addBindValue(e);
                        engine.addBindValue(QStringLiteral("Suchmaschine %1").arg(e));
                        engine.addBindValue(place);
                        engine.addBindValue((place - 1) / 10 + 1);
                        engine.exec();
                        for (int page = 1; page <= 5; ++page) {
                            const bool found = page == (place - 1) / 10 + 1;
                            job.addBindValue(id);
                            job.addBindValue(e);
                            job.addBindValue(page);
                            job.addBindValue(found ? 1 : 2);
                            job.addBindValue(found ? (place - 1) % 10 + 1 : 0);
                            job.addBindValue(found ? place : 0);
                            job.addBindValue(
                                found ? QStringLiteral("http://www.kunde%1.de/seite").arg(addresses == 1 ? p : a)
                                      : QStringLiteral(""));
                            job.exec();
                        }
                    }
                }
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The lines a chart draws: each engine's line has its marks beside it as a series of their own.
int chartLines(QChartView &view)
{
    const QList<QAbstractSeries *> series = view.chart()->series();
    return int(std::count_if(series.begin(), series.end(), [](const QAbstractSeries *one) {
        return one->type() == QAbstractSeries::SeriesTypeLine;
    }));
}

// The main window's "Datei → Verlauf ..." over the history in the program folder, rounds times: from
// the menu action to the history window's table of pairs filled and painted; the window closed
// again, then between runs. shownPairs: the rows of the last table.
Samples historyOpenings(int &shownPairs, const std::function<void()> &between = {})
{
    Samples open;
    frmZLV window;
    window.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&window));
    QAction *menu = window.findChild<QAction *>(QStringLiteral("mnuVerlauf"));
    for (int r = 0; r < rounds(9); ++r) {
        const std::int64_t t0 = monotonicNs();
        menu->trigger();
        frmVerlauf *history = window.historyWindow();
        bool shown = false;
        QObject::connect(history, &frmVerlauf::pairsShown, history, [&shown] { shown = true; });
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto *table = history->findChild<QTableView *>(QStringLiteral("tblPaare"));
        table->viewport()->repaint();
        open.add(double(monotonicNs() - t0) / 1e6);
        shownPairs = table->model()->rowCount();
        history->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (between)
            between();
    }
    window.CloseMainWindow();
    return open;
}

// The history of a list of terms kept for a site and its competitors: the history window's table of
// pairs over 50 terms x 3 addresses, and the chart of one term with its 4 addresses' lines of
// every engine, drawn once "Alle Adressen dieses Begriffs" is ticked.
void listHistoryRows()
{
    progress(QStringLiteral("history window of a term list"));
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    fillHistory(file, 50, 100, 3);
    const QString chartFile = seams.folder() + QStringLiteral("/begriff.sqlite");
    fillHistory(chartFile, 1, 365, 4);

    int shownPairs = 0;
    const Samples open = historyOpenings(shownPairs);
    addRow({QStringLiteral("History window with a list of 50 terms and 3 addresses (150 pairs, 15 000 runs): menu "
                           "action to the table filled and painted%1")
                .arg(shownPairs == 150 ? "" : " (pairs missing)"),
            spread(open, QStringLiteral("ms"), 1), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("< 200 ms"),
            yesNo(shownPairs == 150 && open.max() < 200)});

    Samples chart;
    int lines = 0;
    {
        frmVerlauf history(chartFile);
        history.resize(900, 640);
        history.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&history));
        auto *pairs = history.findChild<QTableView *>(QStringLiteral("tblPaare"));
        auto *all = history.findChild<QCheckBox *>(QStringLiteral("chkAlleAdressen"));
        bool chartShown = false;
        QObject::connect(&history, &frmVerlauf::chartShown, &history, [&chartShown] { chartShown = true; });
        bool runsShown = false;
        QObject::connect(&history, &frmVerlauf::runsShown, &history, [&runsShown] { runsShown = true; });
        while (pairs->model()->rowCount() < 4 || !chartShown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pairs->selectRow(0);
        while (!runsShown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto *view = qobject_cast<QChartView *>(history.chartView());
        const auto lineCount = [view] { return chartLines(*view); };
        for (int r = 0; view && all && all->isEnabled() && r < rounds(9); ++r) {
            all->setChecked(false);
            QCoreApplication::processEvents();
            const std::int64_t t0 = monotonicNs();
            all->setChecked(true);
            // The fetch's runs are read on the window's reading thread; the chart is redrawn once
            // they are in. Bounded: a chart that never gets its lines ends the row as missing them.
            const std::int64_t limit = t0 + std::int64_t(10) * 1000000000;
            while (lineCount() < 32 && monotonicNs() < limit)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            view->viewport()->repaint();
            chart.add(double(monotonicNs() - t0) / 1e6);
            lines = lineCount();
        }
    }
    addRow({QStringLiteral("Chart of a term with 4 addresses (32 lines of 365 runs): ticking all addresses to the "
                           "chart painted, the fetches' runs read%1")
                .arg(lines == 32 ? "" : " (lines missing)"),
            spread(chart, QStringLiteral("ms"), 1), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("< 100 ms"), yesNo(lines == 32 && chart.max() < 100)});
}

// The history window: from the menu action to its table of pairs filled and painted, over
// 10 000 stored runs; and the chart of a pair with 1 000 runs, from selecting the pair to the
// chart painted, its runs read from the file on the way. Both in this process, offscreen.
void historyRows()
{
    progress(QStringLiteral("history window"));
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    // 100 pairs of 100 runs, and one pair of 1000 runs beside one of a single run.
    fillHistory(file, 100, 100);
    const QString chartFile = seams.folder() + QStringLiteral("/diagramm.sqlite");
    fillHistory(chartFile, 1, 1000);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-one-more"));
        db.setDatabaseName(chartFile);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral(
            "INSERT INTO runs (id, start_utc, address, term, pages, ending) VALUES (1000001, '2027-01-01T08:00:00.000Z', 'www.kurz.de', 'kurz', 1, 1)"));
        query.exec(QStringLiteral("INSERT INTO run_engines VALUES (1000001, 1, 'Suchmaschine 1', '', 3, 1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-one-more"));

    Samples query;
    int shownPairs = 0;
    const Samples open = historyOpenings(shownPairs, [&file, &query] {
        // The same query alone, on a connection of its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-pairs"));
        db.setDatabaseName(file);
        db.open();
        const std::int64_t q0 = monotonicNs();
        HistoryQueries::pairs(db);
        query.add(double(monotonicNs() - q0) / 1e6);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-pairs"));
    });
    addRow({QStringLiteral(
                "History window with 10 000 stored runs (100 pairs): menu action to the table filled and painted%1")
                .arg(shownPairs == 100 ? "" : " (pairs missing)"),
            spread(open, QStringLiteral("ms"), 1),
            QStringLiteral("the pairs query alone: %1").arg(spread(query, QStringLiteral("ms"), 1)),
            QStringLiteral("-"), QStringLiteral("< 200 ms"), yesNo(shownPairs == 100 && open.max() < 200)});

    Samples chart;
    int lines = 0;
    {
        frmVerlauf history(chartFile);
        history.resize(900, 640);
        history.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&history));
        auto *pairs = history.findChild<QTableView *>(QStringLiteral("tblPaare"));
        bool chartShown = false;
        QObject::connect(&history, &frmVerlauf::chartShown, &history, [&chartShown] { chartShown = true; });
        while (pairs->model()->rowCount() < 2 || !chartShown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto *view = qobject_cast<QChartView *>(history.chartView());
        bool shown = false;
        QObject::connect(&history, &frmVerlauf::runsShown, &history, [&shown] { shown = true; });
        for (int r = 0; view && r < rounds(9) * 2; ++r) {
            // Row 0 is the pair of one run (run last), row 1 the one of 1000 runs.
            const int row = r % 2 == 0 ? 1 : 0;
            shown = false;
            const std::int64_t t0 = monotonicNs();
            pairs->selectRow(row);
            while (!shown)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            view->viewport()->repaint();
            if (row == 1) {
                chart.add(double(monotonicNs() - t0) / 1e6);
                lines = chartLines(*view);
            }
        }
    }
    addRow({QStringLiteral(
                "Chart of a pair with 1 000 runs (8 lines): selecting the pair to the chart painted, runs read%1")
                .arg(lines == 8 ? "" : " (lines missing)"),
            spread(chart, QStringLiteral("ms"), 1), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("< 100 ms"), yesNo(lines == 8 && chart.max() < 100)});
}

// Takes the text after the colon of the first "model name" line; the cores of one machine repeat
// it. Some architectures have no such line in this file, hence the fallback.
QString cpuModel()
{
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown CPU");
}

} // namespace

int main(int argc, char *argv[])
{
    // The benchmark's own window-free figures run offscreen; the programs it starts get the
    // X server it was given.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HistoryChartModule::setFileOverride(QStringLiteral(ZLV_CHART_MODULE));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--quick")))
        gRoundScale = 3;

    QTemporaryDir folder;
    QTemporaryDir shm(QStringLiteral("/dev/shm/zlv-bench-XXXXXX"));
    gSetup.window = QStringLiteral(ZLV_BENCH_WINDOW);
    gSetup.label = QStringLiteral(ZLV_BENCH_LABEL);
    gSetup.folder = folder.path();
    gSetup.shm = shm.isValid() ? shm.path() : folder.path();
    gSetup.realX = !display.isEmpty();
    gSetup.environment = QProcessEnvironment::systemEnvironment();
    gSetup.environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                              gSetup.realX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    for (const char *tool : {"curl", "strace"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "zlv-bench: %s is missing\n", tool);
            return 2;
        }
    }

    // --only receive,stall (start-up, receive, cpu, stall, tls, idle, scan, links, reader, history-size, history)
    // measures those rows alone.
    QStringList only;
    const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
    if (onlyAt > 0 && onlyAt + 1 < arguments.size())
        only = arguments[onlyAt + 1].split(QLatin1Char(','));
    auto wanted = [&only](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };

    std::fprintf(stderr, "Measuring (the whole benchmark takes a few minutes):\n");
    if (wanted("start-up"))
        startupRow();
    if (wanted("receive") || wanted("cpu") || wanted("stall")) {
        auto window = startWindow();
        window->waitShown();
        if (wanted("receive"))
            receiveRows(*window);
        if (wanted("cpu")) {
            progress(QStringLiteral("40 x 100 KB runs"));
            const QByteArray reply = HttpTestServer::okResponse(resultPage(100 * 1024 - 64, kAddress));
            for (int r = 0; r < rounds(5); ++r) {
                measureFortyJobs(*window, reply, gHundredKb);
                measureFortyJobs(*window, "HTTP/1.0 200 OK\r\n\r\nok", gHundredKb);
            }
        }
        if (wanted("stall"))
            stallRows(*window);
    }
    if (wanted("idle") || wanted("cpu")) {
        idleAndMemoryRounds();
        if (wanted("cpu")) {
            cpuRow(QStringLiteral("100 KB"), gHundredKb, gHundredKb.emptyCpuMs);
            cpuRow(QStringLiteral("1 MB"), gOneMb, gHundredKb.emptyCpuMs);
            wallRow();
        }
        if (wanted("idle")) {
            idleRows();
            memoryRows();
        }
    }
    if (wanted("tls"))
        tlsRows();
    if (wanted("scan"))
        scanRows();
    if (wanted("links"))
        linkRows();
    if (wanted("reader"))
        readerRows();
    if (wanted("history-size"))
        historySizeRows();
    if (wanted("history"))
        historyRows();
    listHistoryRows();

    std::printf("Measured %s on %s: %d cores of an %s, %s, Qt %s, windows on %s.\n\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"))),
                qPrintable(QSysInfo::prettyProductName()), int(sysconf(_SC_NPROCESSORS_ONLN)), qPrintable(cpuModel()),
                qPrintable(QStringLiteral("kernel ") + QSysInfo::kernelVersion()), qVersion(),
                gSetup.realX ? "an X server (Xvfb)" : "Qt's offscreen platform (no X server given)");
    std::printf("| Figure | Program | Yardstick | Ratio | Goal | Met |\n|---|---|---|---|---|---|\n");
    bool allMet = true;
    for (const Row &row : gRows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(row.figure), qPrintable(row.program),
                    qPrintable(row.yardstick), qPrintable(row.ratio), qPrintable(row.goal), qPrintable(row.met));
        allMet = allMet && row.met != QStringLiteral("no");
    }
    std::printf("\nMedian of the rounds, smallest and largest in brackets; ratios are taken round by round.\n");
    return allMet ? 0 : 1;
}
