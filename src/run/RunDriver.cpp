#include "run/RunDriver.h"

#include "fetch/FetchText.h"
#include "model/RunState.h"
#include "model/TimeLimit.h"
#include "run/JobTable.h"
#include "run/RunDriverTesting.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "system/Sockets.h"
#include "system/TlsModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
RunDriverTesting::DispatchObserver &dispatchObserver()
{
    static RunDriverTesting::DispatchObserver observer;
    return observer;
}
} // namespace

RunDriverTesting::DispatchObserver RunDriverTesting::setDispatchObserver(DispatchObserver observer)
{
    return std::exchange(dispatchObserver(), std::move(observer));
}

RunDriver::RunDriver(RunView &runView, RunState &runState)
    : view(runView)
    , state(runState)
    , fetch(*this, runState)
    , links(runState, [this] {
        paintUnlessClosed();
        if (linkWait.isActive() && !links.busy())
            tellEnd();
    })
{
    // The links of large answers take about two seconds per 64 MiB on the thread.
    linkWait.setSingleShot(true);
    // At that rate 30 s is enough for about 960 MiB of answers; after it the end is told with the
    // links read so far.
    linkWait.setInterval(30000);
    linkWait.callOnTimeout([this] { tellEnd(); });
}

void RunDriver::answerStored(int job)
{
    links.answerStored(job);
    paintUnlessClosed();
}

void RunDriver::jobFailed(int, JobFailure)
{
    paintUnlessClosed();
}

void RunDriver::startupFailed(int code)
{
    if (code == Sockets::WSASYSNOTREADY)
        view.showMessage(FetchText::SysNotReady);
    else if (code == Sockets::WSAVERNOTSUPPORTED)
        view.showMessage(FetchText::VerNotSupported);
    else if (code == Sockets::WSAEINPROGRESS)
        view.showMessage(FetchText::InProgress);
    else if (code == Sockets::WSAEPROCLIM)
        view.showMessage(FetchText::ProcLim);
    // Follows the specific message as well, and stands alone for any other code.
    view.showMessage(FetchText::NetworkError);
    // The window closes once the slot has given everything back.
    startupLost = true;
}

void RunDriver::paintUnlessClosed()
{
    if (view.windowClosed())
        return;
    view.PaintGrid();
    showProgress();
}

void RunDriver::showProgress()
{
    const CellTally shown = view.cellTally();
    // A page read after the run's end changes its summary: a captcha page counts as failed.
    if (state.RunEnded)
        view.setProgressText(
            RunText::summary(shown.found, shown.notFound, shown.failed, state.JobCount - shown.done()));
    else
        view.setProgressText(RunText::progress(shown.done(), state.JobCount));
}

void RunDriver::sendRequest(int k, const JobTarget &target)
{
    startupLost = false;
    fetch.SendRequest(k, target);
    if (std::exchange(startupLost, false))
        view.CloseMainWindow();
}

void RunDriver::startClicked()
{
    // A click during a run (from inside one of its event pumps) would rebuild the job
    // table under the running loops.
    if (active)
        return;
    // Set around the whole of run(), so that its early returns need not reset it.
    active = true;
    run();
    active = false;
}

void RunDriver::stopClicked()
{
    state.StopRequested = true;
}

void RunDriver::run()
{
    // A run still waiting for its links is kept with what it has, before the table changes.
    tellEnd();
    const auto encodedQuery = PrepareRun(view, state);
    if (!encodedQuery)
        return;
    // Cleared before the update check, so that a Stop during the check ends the run too.
    state.StopRequested = false;
    if (!state.UpdateChecked && updateCheck) {
        updateCheck();
        if (view.windowClosed())
            return;
    }
    view.showEngineRows(BuildJobTable(view, state, *encodedQuery));
    state.RunEnded = false;
    untold = RunEnding::Closed;
    view.setProgressText(RunText::progress(0, state.JobCount));

    fetch.dropAllSlots();
    links.dropPending();
    NextJob = 1;
    pass = 0;

    if (state.StopRequested) {
        // Stopped during the update check: no job goes out.
        finishRun();
        return;
    }
    // The TLS module loads on a thread of its own while the first jobs look up and connect.
    const auto firstJob = state.JobSecure.begin() + 1;
    if (std::any_of(firstJob, firstJob + state.JobCount, [](bool secure) { return secure; }))
        TlsModule::loadAhead();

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
    } while (NextJob <= state.JobCount && !state.StopRequested);

    auto allFree = [this] { return state.Slot[1].Job == 0 && state.Slot[2].Job == 0 && state.Slot[3].Job == 0; };
    do {
        ++pass;
        if (!waitPass())
            return;
        countPass();
    } while (!allFree() && !state.StopRequested);

    finishRun();
}

void RunDriver::finishRun()
{
    state.RunEnded = true;
    view.PaintGrid();
    view.setStatusText(RunText::FinishedStatus);
    showProgress();
    // Jobs still under way keep "s"; their slots give everything back, and memory no answer
    // took goes back to the system.
    fetch.dropAllSlots();
    state.SpareAnswers.releaseAll();
    untold = state.StopRequested ? RunEnding::Stopped : RunEnding::Done;
    if (links.busy())
        linkWait.start();
    else
        tellEnd();
    view.showMessage(RunText::Finished);
    if (view.windowClosed())
        return;
    view.PaintGrid();
}

void RunDriver::tellEnd()
{
    linkWait.stop();
    // Emptied before the view is called, so a second call, even from within runEnded(), tells
    // nothing.
    if (const std::optional<RunEnding> ending = std::exchange(untold, std::nullopt))
        view.runEnded(*ending);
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
    // Strictly more: with a limit of 20 passes, the slot is overdue at the 21st.
    return state.Slot[k].IdleTicks > timeoutPasses(state.SockTimeOut);
}

void RunDriver::DispatchJob(int k)
{
    const int j = NextJob;
    FetchSlot &slot = state.Slot[k];
    slot.Job = j;
    slot.ReceiveBuffer.clear();
    state.setJobResult(j, JobMarker::Waiting);
    view.PaintGrid();
    showProgress();

    sendRequest(k, JobTarget{state.JobSecure[j], state.JobHost[j], state.JobPort[j], state.JobPath[j]});
    if (view.windowClosed())
        return;
    view.setStatusText(RunText::requested(state.JobHost[j]));
    NextJob = j + 1;
    if (dispatchObserver())
        dispatchObserver()(j, k, pass);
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
        // Without this timer a quiet network would let processEvents() block beyond the deadline.
        // The time left is worked out anew after each batch of events.
        wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return !view.windowClosed();
}

bool RunDriver::waitForSlot(int k)
{
    const auto slotFree = [this, k] { return state.Slot[k].Job == 0; };
    const auto over = [this, slotFree] { return slotFree() || state.StopRequested; };
    while (!slotFree()) {
        if (!waitPass(over) || state.StopRequested)
            return slotFree();
        state.Slot[k].IdleTicks += 1;
        // An overdue slot is only reported, not freed; its job is still set when false is
        // returned.
        if (!slotFree() && slotOverdue(k))
            return false;
    }
    return true;
}

void RunDriver::closeSlotSockets()
{
    fetch.dropAllSlots();
}
