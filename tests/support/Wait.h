#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Handles events until condition holds or timeoutMs passes; true when it holds. The one way
// tests wait for something asynchronous.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// How long the window stood still at the most while something ran: the longest time between
// the ticks of a timer on the GUI thread, the time after the last tick included.
class TickWatch
{
public:
    void start(int intervalMs);
    // Stops the timer; the longest gap in milliseconds.
    qint64 stop();

private:
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
};
