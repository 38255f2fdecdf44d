#pragma once

// Waiting in tests for what the program does later (a deferred step, a window that comes a
// moment after another, a child process's answer) by the condition itself, never by a fixed
// time: the event loop turns until the condition holds or a deadline passes. The deadline is
// generous because a busy two-core machine may be many times slower than a quiet one; a
// condition that holds returns at once, so a passing test never waits for it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

// The deadline for a condition expected to hold soon; long enough for a loaded CI machine.
inline constexpr int generousDeadlineMs = 30000;

// Turns the event loop until `condition()` is true (true) or the deadline passes (false).
// Objects deleted later (deleteLater) are deleted on the way, as a running loop would.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition&& condition, int deadlineMs = generousDeadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
        QThread::msleep(2);
    }
}

// Lets what is already queued run (posted events, zero-time timers, deleteLater) without
// waiting for anything; for steps the program defers by a turn of the loop. What the program
// does after a delay or in another thread is awaited with waitFor on its result instead.
inline void runPostedEvents()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop after `start()` (false: it could not start, and the loop does not run)
// until the program ends it, as its quit does; whether it ended it with 0 before the deadline,
// past which the loop is ended for it.
template <typename Start>
[[nodiscard]] bool programEndsTheLoop(Start&& start, int deadlineMs = generousDeadlineMs)
{
    // The bound goes with the call: a timer left running would end a later test's loops.
    bool ranOut = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&ranOut] {
        ranOut = true;
        QCoreApplication::exit(1);
    });
    bound.start(deadlineMs);
    if (!start())
        return false;
    return QCoreApplication::exec() == 0 && !ranOut;
}
