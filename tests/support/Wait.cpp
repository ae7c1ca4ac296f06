#include "support/Wait.h"

#include <QTest>

#include <algorithm>
#include <chrono>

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

void Gate::open()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        isOpen = true;
    }
    opened.notify_all();
}

bool Gate::wait(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return opened.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return isOpen; });
}
