#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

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

// Holds one thread until another opens it, which orders the two whatever their speed. The wait
// gives up after timeoutMs, so that a gate nobody opens fails the test instead of hanging it.
class Gate
{
public:
    void open();
    // True once open; false when the wait gave up first.
    bool wait(int timeoutMs = 60000);

private:
    std::mutex lock;
    std::condition_variable opened;
    bool isOpen = false;
};
