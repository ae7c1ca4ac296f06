#include "run/RunDriver.h"

#include "run/JobTable.h"
#include "run/RunState.h"
#include "run/RunView.h"

RunDriver::RunDriver(RunView &runView, RunState &runState)
    : view(runView)
    , state(runState)
{
}

void RunDriver::startClicked()
{
    if (active)
        return;
    const auto encodedQuery = PrepareRun(view, state);
    if (!encodedQuery)
        return;
    BuildJobTable(view, state, *encodedQuery);
    view.PaintGrid();
}

void RunDriver::stopClicked()
{
    state.StopRequested = 1;
}

void RunDriver::closeSlotSockets()
{
}
