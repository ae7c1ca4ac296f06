#include "support/Wait.h"

#include <QTest>

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
