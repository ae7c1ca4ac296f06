#include "shell/ProgramEnd.h"

#include "shell/frmZLV.h"
#include "shell/StopSignal.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <utility>

namespace {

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

    // SIGTERM (the session ends), SIGHUP (the terminal closes) and SIGINT (Ctrl+C) end it as
    // "Beenden" does, from the event loop.
    stop = new StopSignal;
    stop->setParent(this);
    stop->setHandler([this](int) { signalled(); });
}

ProgramEnd::~ProgramEnd()
{
    qInstallMessageHandler(previousHandler);
    if (windowAtExit == &window)
        windowAtExit = nullptr;
    // The signals go back to what they were before the window.
    delete stop;
    stop = nullptr;
}

void ProgramEnd::signalled()
{
    // As "Beenden": the slots' sockets closed, the saved pages deleted, the window closed,
    // and with it the dialogs and boxes it owns. Whatever loop still runs (a box standing on
    // its own) ends as well.
    window.CloseMainWindow();
    QCoreApplication::exit(0);
}
