#pragma once

// Whether the window goes on answering while the program waits for something slow (a print
// server that does not answer), measured as the user feels it: a timer posted every 50 ms
// keeps firing. The longest gap between two firings, since the watch began, is how long
// the event loop was held up at most. Nothing here waits: the test waits for its own
// condition (WaitFor.h) and then asks for the longest gap.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class EventLoopWatch
{
public:
    static constexpr int intervalMs = 50;

    EventLoopWatch()
    {
        _timer.setInterval(intervalMs);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            _longest = std::max(_longest, _sinceLast.restart());
            ++_firings;
        });
        _sinceLast.start();
        _timer.start();
    }

    // The longest the loop went without the timer, the time since its last firing included.
    qint64 longestGapMs() const { return std::max(_longest, _sinceLast.elapsed()); }
    int firings() const { return _firings; }

private:
    QTimer _timer;
    QElapsedTimer _sinceLast;
    qint64 _longest = 0;
    int _firings = 0;
};
