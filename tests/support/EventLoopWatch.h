#pragma once

// Whether the window goes on answering while the program waits for something slow (a print
// server that does not answer, a conversion that runs to its time limit), shown by what its
// event loop delivers meanwhile: a timer posted every 10 ms counts the firings that come
// while the operation is still under way (`running` says so at each firing). A window
// held up for the operation delivers none of them until the operation has ended; one that
// goes on answering delivers them all along. Nothing here measures time or waits: the test
// waits for its own condition (WaitFor.h) and then asks how many firings came meanwhile.

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class EventLoopWatch
{
public:
    static constexpr int intervalMs = 10;
    // Firings enough to show a loop that went on, rather than one let go once the
    // operation ended (its overdue timer fires once, beside the end's own events).
    static constexpr int answering = 3;

    explicit EventLoopWatch(std::function<bool()> running) : _running(std::move(running))
    {
        _timer.setInterval(intervalMs);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (_running())
                ++_firingsWhileRunning;
        });
        _timer.start();
    }

    int firingsWhileRunning() const { return _firingsWhileRunning; }
    bool answered() const { return _firingsWhileRunning >= answering; }

private:
    std::function<bool()> _running;
    QTimer _timer;
    int _firingsWhileRunning = 0;
};
