#include "run/UpdateCheck.h"

#include "config-zelvano.h"
#include "model/RunState.h"
#include "run/RunDriver.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "run/UpdateReply.h"

QString downloadPageAddress()
{
    return AppInfo::makerAddress(QStringLiteral("/software/"));
}

void CheckForUpdate(RunView &view, RunState &state, RunDriver &driver)
{
    view.setStatusText(RunText::UpdateSearch);
    FetchSlot &slot = state.Slot[1];
    slot.Job = 1;
    slot.ReceiveBuffer.clear();
    // Only a reply to this request may count: a failed send or receive leaves it empty.
    state.setJobResult(1, QByteArray());
    driver.sendRequest(1, JobTarget{false, AppInfo::MakerHost, 0, kUpdateInfoPath});

    // The window stays alive meanwhile; a Stop ends the wait, and the run after it.
    const bool freed = driver.waitForSlot(1);
    if (view.windowClosed())
        return;
    if (!freed)
        driver.dropSlot(1);

    const QByteArray reply = state.JobResult(1);
    const bool usable = freed && !state.StopRequested && !reply.isEmpty() && reply != JobMarker::Timeout
                        && !driver.slotOverdue(1);
    if (usable) {
        if (const auto version = UpdateReply::versionText(reply)) {
            const bool download = UpdateReply::differsFromRunning(*version)
                                  && view.askYesNo(RunText::UpdateQuestion, RunText::UpdateTitle);
            state.UpdateChecked = true;
            if (download && !view.windowClosed())
                view.HyperJump(downloadPageAddress());
        }
    }
    state.setJobResult(1, QByteArray());
}
