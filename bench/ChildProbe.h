#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

// What the program's window and the one-label yardstick share: the moment the window is
// first on screen, their memory figures and a command loop on standard input, through which
// the benchmark drives them without waking them while it is silent.
namespace ChildProbe {

// CLOCK_MONOTONIC in nanoseconds: one clock for every process of the benchmark.
std::int64_t monotonicNs();
// CPU time of the whole process (all threads) in nanoseconds.
std::int64_t processCpuNs();
// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(const char *field);

// Writes "shown <monotonicNs>" once window has been exposed and painted, then calls then.
void reportWhenShown(QWidget *window, std::function<void()> then);

using Arguments = QMap<QByteArray, QByteArray>;
// "run pages=5 port=8080" -> "run", {pages: 5, port: 8080}.
QByteArray parseCommand(const QByteArray &line, Arguments &arguments);

// Reads one command per line from standard input and writes the handler's answer as one
// line to standard output. "quit", or the end of the input, ends the event loop.
class CommandLoop : public QObject
{
public:
    using Handler = std::function<QByteArray(const QByteArray &command, const Arguments &arguments)>;
    explicit CommandLoop(Handler handler);
    ~CommandLoop() override;

private:
    void readInput();
    void nextCommand();

    Handler handle;
    QByteArray pending;
    std::unique_ptr<QSocketNotifier> notifier;
};

// The answer to "rss": resident and peak resident size in kB, and what the resident memory is:
// the process's own (anonymous), mapped files (libraries, fonts) and shared memory.
QByteArray memoryAnswer();

} // namespace ChildProbe
