#pragma once

// What long work running on a worker thread tells the thread that started it (how far it
// is, that its steps on the window's thread have something to do) and is told by it (to
// stop). Both sides may call every member from any thread; the work looks at isCancelled()
// between pieces and stops as soon as it can. A worker that waits for something (the
// steps' results, room in a queue) waits on a condition its operation's `stopping` also
// signals (DocumentController::LongWork), never on a clock.

#include "platform/core/VeltrinPlatformExport.h"

#include <atomic>
#include <functional>
#include <utility>

namespace platform {

class WorkProgress
{
public:
    // How far the work is, from 0 to 1. Whoever shows it is told when the bar would move (by
    // a thousandth), not at every call: a worker may set it for every piece it does.
    void setFraction(double fraction)
    {
        _fraction.store(fraction);
        const int step = int(fraction * ShownSteps);
        if (_show && _shownStep.exchange(step) != step && !_showPending.exchange(true))
            _show();
    }
    double fraction() const { return _fraction.load(); }
    // Whether the work was told to stop.
    bool isCancelled() const { return _cancelled.load(); }
    void cancel() { _cancelled.store(true); }

    // Tells the operation's steps, waiting on the window's thread for the worker
    // (DocumentController::Step::Wait), that it has something for them: they are called
    // again once the window's thread comes round. Calls made before they came round count
    // once.
    void wakeSteps()
    {
        if (_wake && !_wakePending.exchange(true))
            _wake();
    }

    // The controller's side: what wakes the steps, set before the worker starts; and, on
    // the window's thread, that they were woken.
    void setStepsWaker(std::function<void()> wake) { _wake = std::move(wake); }
    void stepsWoken() { _wakePending.store(false); }
    // The same for whoever shows how far the work is: what tells it the fraction moved, set
    // before the worker starts; and, before it reads fraction(), that it was told (calls made
    // before it came round count once).
    void setFractionShower(std::function<void()> show) { _show = std::move(show); }
    void fractionShown() { _showPending.store(false); }

private:
    static constexpr int ShownSteps = 1000;
    std::atomic<double> _fraction{0.0};
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _wakePending{false};
    std::function<void()> _wake;
    std::atomic<int> _shownStep{0};
    std::atomic<bool> _showPending{false};
    std::function<void()> _show;
};

// The work the calling thread runs for, while it runs it (the document controller's workers
// say so); nullptr on other threads. What the work reaches deep inside, in code that knows
// nothing of it (a replacement about to put its file in place, a wait for another program's
// lock), asks whether it was told to stop: work that was cancelled or let go changes nothing
// of the user's from then on.
VELTRIN_PLATFORM_EXPORT const WorkProgress* workOfThisThread();
// Whether the calling thread runs work that was told to stop.
VELTRIN_PLATFORM_EXPORT bool workOfThisThreadIsStopped();

// For its lifetime, the calling thread runs for the work of `progress`.
class VELTRIN_PLATFORM_EXPORT WorkOnThisThread
{
public:
    explicit WorkOnThisThread(const WorkProgress& progress);
    ~WorkOnThisThread();
    WorkOnThisThread(const WorkOnThisThread&) = delete;
    WorkOnThisThread& operator=(const WorkOnThisThread&) = delete;

private:
    const WorkProgress* _previous;
};

} // namespace platform
