#pragma once

class RunView;
struct RunState;

// The Start and Stop buttons: one Start click performs a whole ranking run.
class RunDriver
{
public:
    RunDriver(RunView &view, RunState &state);

    void startClicked();
    void stopClicked();
    bool runActive() const { return active; }

    // Closes the fetch slots' open sockets when the window closes.
    void closeSlotSockets();

private:
    RunView &view;
    RunState &state;
    bool active = false;
};
