#pragma once

// What long work running on a worker thread tells the thread that started it (how far it
// is) and is told by it (to stop). Both sides may call every member from any thread; the
// work looks at isCancelled() between pieces and stops as soon as it can.

#include <atomic>

namespace platform {

class WorkProgress
{
public:
    // How far the work is, from 0 to 1.
    void setFraction(double fraction) { _fraction.store(fraction); }
    double fraction() const { return _fraction.load(); }
    // Whether the work was told to stop.
    bool isCancelled() const { return _cancelled.load(); }
    void cancel() { _cancelled.store(true); }

private:
    std::atomic<double> _fraction{0.0};
    std::atomic<bool> _cancelled{false};
};

} // namespace platform
