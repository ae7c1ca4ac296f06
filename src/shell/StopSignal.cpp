#include "shell/StopSignal.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal's number into this pipe and keeps the first; the event
// loop reads the pipe.
int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;
std::array<struct sigaction, kStopSignals.size()> previous{};
std::array<bool, kStopSignals.size()> handled{};

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    if (firstSignal == 0)
        firstSignal = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignal::StopSignal()
{
    firstSignal = 0;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe[0] = stopPipe[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignal::readPipe);
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        if (::sigaction(kStopSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // The calls a signal breaks into go on (the history's writes among them).
        action.sa_flags = SA_RESTART;
        handled[i] = ::sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

StopSignal::~StopSignal()
{
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        if (handled[i])
            ::sigaction(kStopSignals[i], &previous[i], nullptr);
        handled[i] = false;
    }
    delete notifier;
    notifier = nullptr;
    for (int &fd : stopPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int StopSignal::received() const
{
    return firstSignal;
}

void StopSignal::readPipe()
{
    unsigned char bytes[16];
    ssize_t got = 0;
    while ((got = ::read(stopPipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (onSignal)
                onSignal(bytes[i]);
        }
    }
}
