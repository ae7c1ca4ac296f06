#pragma once

#include "fetch/Fetcher.h"
#include "fetch/FetchEvents.h"
#include "model/RunRecord.h"
#include "run/LinkTaker.h"

#include <QTimer>

#include <functional>
#include <optional>

class RunView;
struct RunState;

// The Start and Stop buttons: one Start click performs a whole ranking run. The driver alone
// acts on the window for the run: it repaints the grid, shows the run's messages and closes
// the window when the network cannot be used.
class RunDriver : private FetchEvents
{
public:
    RunDriver(RunView &view, RunState &state);

    void startClicked();
    void stopClicked();
    bool runActive() const { return active; }

    // Tells the view now how the last run ended, if it has not been told: a run under way
    // (the window closes) as Closed, one whose links are still being read as it ended, with
    // what it has. For the window's close and the next Start.
    void tellEndNow() { tellEnd(); }

    // Frees the fetch slots when the window closes: their jobs keep their markers, and
    // their lookups, sockets and start-ups are given back.
    void closeSlotSockets();

    // Starts slot k's request (its job set by the caller); closes the window when the
    // sockets layer cannot start.
    void sendRequest(int k, const JobTarget &target);

    // Runs at the start of a run while no update check has succeeded.
    void setUpdateCheck(std::function<void()> check) { updateCheck = std::move(check); }

    // Handles window and socket events for one pass (half a second), or less once done
    // returns true. False when the window has closed meanwhile.
    bool waitPass(const std::function<bool()> &done = {});
    // Waits pass by pass, counting them on slot k's IdleTicks, until the slot is free, its
    // time limit has passed or Stop was clicked. True when the slot is free.
    bool waitForSlot(int k);
    // True when slot k has been busy longer than the time limit allows.
    bool slotOverdue(int k) const;

    // True while result links are still being read from answers that have arrived.
    bool takingLinks() const { return links.busy(); }

    // Frees slot k; its job keeps its marker.
    void dropSlot(int k) { fetch.dropSlot(k); }

    void DispatchJob(int k);
    void TimeOutSlot(int k);

private:
    friend struct frmZLVTesting;

    void answerStored(int job) override;
    void jobFailed(int job, JobFailure why) override;
    void startupFailed(int code) override;
    void paintUnlessClosed();
    void showProgress();

    void run();
    void finishRun();
    void countPass();
    // Tells the view how the run ended, once; nothing when it has been told.
    void tellEnd();

    RunView &view;
    RunState &state;
    Fetcher fetch;
    LinkTaker links;
    bool active = false;
    int NextJob = 1;
    int pass = 0;
    bool startupLost = false;
    std::function<void()> updateCheck;
    // How the run ends if it ends now: Closed while it runs, its ending once it has ended and
    // its links are being read; empty once the view has been told.
    std::optional<RunEnding> untold;
    QTimer linkWait; // bounds the wait for the links after the run
};
