#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM (systemd stops the service, the session ends), SIGINT (Ctrl+C) and SIGHUP (the
// terminal closes), taken to the event loop: a run without the window ends as Stop ends it, the
// window as "Beenden" ends it, instead of the process dying with the history half written. A
// signal the program was started with ignored (nohup) stays ignored. While it lives it is the one
// owner of the three signals; at its end they are as they were before it.
class StopSignal : public QObject
{
    Q_OBJECT

public:
    StopSignal();
    ~StopSignal() override;
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    // Called on the event loop for each signal that comes, with its number.
    void setHandler(std::function<void(int)> handler) { onSignal = std::move(handler); }
    // The first signal's number, also while no event loop runs; 0 while none has come.
    int received() const;

private:
    void readPipe();

    std::function<void(int)> onSignal;
    QSocketNotifier *notifier = nullptr;
};
