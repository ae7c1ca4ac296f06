#include "run/RunDriver.h"

#include "fetch/RequestText.h"
#include "platform/MsgBox.h"
#include "run/JobTable.h"
#include "run/RunState.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "run/TimeLimit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

RunDriver::RunDriver(RunView &runView, RunState &runState)
    : view(runView)
    , state(runState)
    , fetch(runView, runState)
{
}

void RunDriver::startClicked()
{
    // A click during a run (from inside one of its event pumps) would rebuild the job
    // table under the running loops.
    if (active)
        return;
    active = true;
    run();
    active = false;
}

void RunDriver::stopClicked()
{
    state.StopRequested = 1;
}

void RunDriver::run()
{
    const auto encodedQuery = PrepareRun(view, state);
    if (!encodedQuery)
        return;
    // Cleared before the update check, so that a Stop during the check ends the run too.
    state.StopRequested = 0;
    if (state.UpdateChecked == 0 && updateCheck) {
        updateCheck();
        if (view.windowClosed())
            return;
    }
    BuildJobTable(view, state, *encodedQuery);

    fetch.dropAllSlots();
    NextJob = 1;
    pass = 0;

    if (state.StopRequested == 1) {
        // Stopped during the update check: no job goes out.
        finishRun();
        return;
    }

    do {
        ++pass;
        for (int k = 1; k <= kFetchSlots; ++k) {
            if (state.Slot[k].Job == 0 && NextJob <= state.JobCount) {
                DispatchJob(k);
                if (view.windowClosed())
                    return;
            }
        }
        if (!waitPass())
            return;
        countPass();
    } while (NextJob <= state.JobCount && state.StopRequested != 1);

    auto allFree = [this] { return state.Slot[1].Job == 0 && state.Slot[2].Job == 0 && state.Slot[3].Job == 0; };
    do {
        ++pass;
        if (!waitPass())
            return;
        countPass();
    } while (!allFree() && state.StopRequested != 1);

    finishRun();
}

void RunDriver::finishRun()
{
    view.PaintGrid();
    view.setStatusText(RunText::FinishedStatus);
    // Jobs still under way keep "s"; their slots give everything back, and memory no answer
    // took goes back to the system.
    fetch.dropAllSlots();
    state.SpareAnswers.releaseAll();
    MsgBox::show(view.dialogParent(), RunText::Finished);
    if (view.windowClosed())
        return;
    view.PaintGrid();
}

void RunDriver::countPass()
{
    for (int k = 1; k <= kFetchSlots; ++k)
        state.Slot[k].IdleTicks += 1;
    for (int k = 1; k <= kFetchSlots; ++k) {
        if (state.Slot[k].Job != 0 && slotOverdue(k))
            TimeOutSlot(k);
    }
}

bool RunDriver::slotOverdue(int k) const
{
    return state.Slot[k].IdleTicks > TimeoutPasses(state.SockTimeOut);
}

void RunDriver::DispatchJob(int k)
{
    const int j = NextJob;
    FetchSlot &slot = state.Slot[k];
    slot.Job = j;
    slot.ReceiveBuffer.clear();
    state.setJobResult(j, JobMarker::Waiting);
    view.PaintGrid();

    const QString url = state.JobUrl[j];
    fetch.SendRequest(k, UrlHost(url), UrlPath(url));
    if (view.windowClosed())
        return;
    view.setStatusText(RunText::requested(UrlHost(url)));
    NextJob = j + 1;
    if (dispatchObserver)
        dispatchObserver(j, k, pass);
}

void RunDriver::TimeOutSlot(int k)
{
    fetch.failSlot(k, JobFailure::TimedOut);
}

bool RunDriver::waitPass(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(passMilliseconds(), Qt::PreciseTimer);
    // Only there to wake the wait below at the end of the pass.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!view.windowClosed() && !(done && done())) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return !view.windowClosed();
}

bool RunDriver::waitForSlot(int k)
{
    const auto slotFree = [this, k] { return state.Slot[k].Job == 0; };
    const auto over = [this, slotFree] { return slotFree() || state.StopRequested == 1; };
    while (!slotFree()) {
        if (!waitPass(over) || state.StopRequested == 1)
            return slotFree();
        state.Slot[k].IdleTicks += 1;
        if (!slotFree() && slotOverdue(k))
            return false;
    }
    return true;
}

void RunDriver::closeSlotSockets()
{
    fetch.dropAllSlots();
}
