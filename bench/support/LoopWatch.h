#pragma once

// The window's event loop as a user meets it while long work runs: how long it went without
// turning, watched by a timer of 5 ms, and a way to turn it until the work is over.

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest the event loop went without firing a timer of 5 ms, since the watch began.
class LoopWatch
{
public:
    LoopWatch()
    {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout,
                         [this] { _longest = std::max(_longest, _since.restart()); });
        _since.start();
        _timer.start();
    }
    double longestSeconds() const { return double(std::max(_longest, _since.elapsed())) / 1000.0; }

private:
    QTimer _timer;
    QElapsedTimer _since;
    qint64 _longest = 0;
};

// Turns the event loop, waiting for its events, until the condition holds (true) or ten
// minutes have passed.
template <typename Condition>
bool turnUntil(Condition condition)
{
    const QDeadlineTimer deadline(10 * 60 * 1000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
