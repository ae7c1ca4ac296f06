/*
 * Lets a benchmark drive a Qt process over its standard streams: command lines arrive on stdin,
 * while answers and the "shown" line leave through a plain write to stdout. In CommandLoop,
 * readInput gathers raw bytes in pending; nextCommand takes one line off, queues its execution,
 * and is called again once the answer is written. The stdin notifier stays off while a command
 * waits or runs, so commands keep their order even when a handler runs its own event loop.
 */
#include "ChildProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace ChildProbe {

namespace {

void writeLine(const QByteArray &line)
{
    QByteArray bytes = line + '\n';
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // A pipe may take just part of the bytes, so the rest is offered again. An interrupted write
    // is retried; any other error drops the remainder without telling the caller.
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

// Waits for the first exposure of the window; the zero timer then runs after Qt has painted
// and flushed the exposed window, which it does while handling that event.
class ShownFilter : public QObject
{
public:
    ShownFilter(QWidget *watched, std::function<void()> then)
        : window(watched)
        , after(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The filter sits on the application and sees other objects' events too. Comparing
        // windowHandle() with object first also rules out a null handle before isExposed(), which
        // is needed because hiding a window sends an Expose event as well.
        if (!done && event->type() == QEvent::Expose && window->windowHandle() == object
            && window->windowHandle()->isExposed()) {
            done = true;
            QTimer::singleShot(0, this, [this] {
                writeLine("shown " + QByteArray::number(qlonglong(monotonicNs())));
                if (after)
                    after();
            });
        }
        return QObject::eventFilter(object, event);
    }

private:
    QWidget *window;
    std::function<void()> after;
    bool done = false;
};

} // namespace

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a name from matching a longer one. From "VmRSS:  5120 kB" the code below
    // returns 5120.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void reportWhenShown(QWidget *window, std::function<void()> then)
{
    QCoreApplication::instance()->installEventFilter(new ShownFilter(window, std::move(then)));
}

QByteArray parseCommand(const QByteArray &line, Arguments &arguments)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf('=');
        // Splits at the first '=', so "a=b=c" stores "b=c" under a. Words without a name before
        // '=' are skipped, and a repeated name keeps its last value.
        if (eq > 0)
            arguments.insert(words[i].left(eq), words[i].mid(eq + 1));
    }
    return words.value(0);
}

CommandLoop::CommandLoop(Handler handler)
    : handle(std::move(handler))
    , notifier(std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read))
{
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] { readInput(); });
}

CommandLoop::~CommandLoop() = default;

void CommandLoop::readInput()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        // A stream at its end stays readable and would keep activating the notifier. An unfinished
        // line in pending is dropped.
        notifier->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    pending.append(buffer, qsizetype(n));
    nextCommand();
}

void CommandLoop::nextCommand()
{
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) {
        notifier->setEnabled(true);
        return;
    }
    const QByteArray line = pending.left(end);
    pending.remove(0, end + 1);
    // One command at a time, and outside the notifier's own call: a run handles events for
    // seconds, as it would after a click.
    notifier->setEnabled(false);
    // With this as context, the queued call is discarded if the loop is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            Arguments arguments;
            const QByteArray command = parseCommand(line, arguments);
            if (command == "quit") {
                writeLine("bye");
                QCoreApplication::quit();
                return;
            }
            writeLine(command == "rss" ? memoryAnswer() : handle(command, arguments));
            nextCommand();
        },
        Qt::QueuedConnection);
}

QByteArray memoryAnswer()
{
    return "rss=" + QByteArray::number(statusKb("VmRSS")) + " hwm=" + QByteArray::number(statusKb("VmHWM"))
           + " anon=" + QByteArray::number(statusKb("RssAnon")) + " file=" + QByteArray::number(statusKb("RssFile"))
           + " shmem=" + QByteArray::number(statusKb("RssShmem"));
}

} // namespace ChildProbe
