/*
 * Waits by running the Qt event loop, and measures its stalls by timing a timer's ticks.
 */
#include "support/Wait.h"

#include <QTest>

#include <algorithm>

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void TickWatch::start(int intervalMs)
{
    longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [this] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticker.start(intervalMs);
    sinceTick.start();
}

qint64 TickWatch::stop()
{
    ticker.stop();
    // Otherwise a later start() would connect a second lambda.
    ticker.disconnect();
    return std::max(longestGap, sinceTick.elapsed());
}
