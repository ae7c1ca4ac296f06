#include "shell/ListRunner.h"

#include "shell/ListRunnerTesting.h"

#include <utility>

namespace {
ListRunnerTesting::PauseHold &pauseHold()
{
    static ListRunnerTesting::PauseHold hold;
    return hold;
}
} // namespace

ListRunnerTesting::PauseHold ListRunnerTesting::setPauseHold(PauseHold hold)
{
    return std::exchange(pauseHold(), std::move(hold));
}

ListRunner::ListRunner(Steps listSteps, QObject *parent)
    : QObject(parent)
    , steps(std::move(listSteps))
{
    pause.setSingleShot(true);
    pause.callOnTimeout(this, [this] { next(); });
}

void ListRunner::start(const QStringList &listTerms, int pauseSeconds)
{
    if (active)
        return;
    terms = listTerms;
    pauseMs = pauseSeconds * 1000;
    done = 0;
    active = true;
    stopped = false;
    ++generation;
    // From the event loop: the caller (a dialog's button, a menu) returns first.
    QTimer::singleShot(0, this, [this, list = generation] {
        if (active && list == generation)
            next();
    });
}

void ListRunner::stop()
{
    if (!active)
        return;
    stopped = true;
    // During a pause nothing runs: the list ends now.
    if (pause.isActive() || !inRun) {
        pause.stop();
        finish();
    }
}

void ListRunner::next()
{
    if (!active || stopped)
        return;
    const int count = int(terms.size());
    const int index = done + 1;
    inRun = true;
    const bool goOn = steps.runTerm(index, count, terms[index - 1]);
    inRun = false;
    done = index;
    if (!active)
        return;
    if (!goOn || stopped || done == count) {
        finish();
        return;
    }
    if (steps.pausing)
        steps.pausing(index, count);
    if (pauseHold()) {
        pauseHold()(pauseMs / 1000, [this, list = generation] {
            if (active && list == generation && !stopped)
                next();
        });
        return;
    }
    pause.start(pauseMs);
}

void ListRunner::finish()
{
    if (!active)
        return;
    active = false;
    ++generation;
    if (steps.ended)
        steps.ended(done, int(terms.size()));
}
