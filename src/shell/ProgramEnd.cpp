#include "shell/ProgramEnd.h"

#include "shell/frmZLV.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

const std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The signal handler only writes a byte into this pipe; the event loop reads it.
int wakePipe[2] = {-1, -1};
std::array<struct sigaction, kEndSignals.size()> previous{};
std::array<bool, kEndSignals.size()> handled{};

// The window that the display's loss and the process's exit still reach; null once it is gone.
frmZLV *windowAtExit = nullptr;

QtMessageHandler previousHandler = nullptr;

// What Qt's X11 platform warns, on the GUI thread, right before it calls exit(1): "The X11
// connection broke (error 1). Did the X11 server die?", or "The X11 connection broke: I/O error
// (code 1)" from Xlib's handler.
bool displayLostWarning(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The log keeps why the program ended.
    previousHandler(type, context, message);
    const QCoreApplication *app = QCoreApplication::instance();
    if (!displayLostWarning(type, message) || app == nullptr || QThread::currentThread() != app->thread())
        return;
    static bool told = false;
    if (windowAtExit != nullptr && !std::exchange(told, true))
        windowAtExit->displayLost();
}

extern "C" void onEndSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

extern "C" void shutDownAtExit()
{
    if (windowAtExit != nullptr)
        windowAtExit->exitBegun();
}

} // namespace

ProgramEnd::ProgramEnd(frmZLV &mainWindow)
    : window(mainWindow)
{
    static const bool exitHandlerSet = std::atexit(shutDownAtExit) == 0;
    if (exitHandlerSet)
        windowAtExit = &window;
    previousHandler = qInstallMessageHandler(onMessage);
    // A quit that does not come through the window (a session manager's) goes the same way.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { window.shutDown(); });

    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ProgramEnd::signalled);

    for (size_t i = 0; i < kEndSignals.size(); ++i) {
        if (::sigaction(kEndSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // Calls the signal breaks into go on; the event loop takes the byte.
        action.sa_flags = SA_RESTART;
        handled[i] = ::sigaction(kEndSignals[i], &action, nullptr) == 0;
    }
}

ProgramEnd::~ProgramEnd()
{
    for (size_t i = 0; i < kEndSignals.size(); ++i) {
        if (handled[i])
            ::sigaction(kEndSignals[i], &previous[i], nullptr);
        handled[i] = false;
    }
    qInstallMessageHandler(previousHandler);
    if (windowAtExit == &window)
        windowAtExit = nullptr;
    delete notifier;
    notifier = nullptr;
    for (int &fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ProgramEnd::signalled()
{
    unsigned char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
    // As "Beenden": the slots' sockets closed, the saved pages deleted, the window closed,
    // and with it the dialogs and boxes it owns. Whatever loop still runs (a box standing on
    // its own) ends as well.
    window.CloseMainWindow();
    QCoreApplication::exit(0);
}
