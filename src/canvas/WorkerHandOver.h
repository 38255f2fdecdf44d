#pragma once

// What a worker reads, handed to the window's thread in its order: at most a set number of
// items wait between the two, the worker waiting for room, so the memory taken stays that of
// the few waiting; the window's thread takes them a few at a time between its events.
// Stopped, the worker's wait ends at once and nothing more is put.

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

template <typename Item>
class WorkerHandOver
{
public:
    explicit WorkerHandOver(std::size_t mostWaiting) : _mostWaiting(mostWaiting) {}
    WorkerHandOver(const WorkerHandOver&) = delete;
    WorkerHandOver& operator=(const WorkerHandOver&) = delete;

    // On the worker: the item put after those waiting, once there is room; false, the item
    // dropped, when stopped first.
    bool put(Item item)
    {
        QMutexLocker locked(&_guard);
        while (!_stopped && _waiting.size() >= _mostWaiting)
            _room.wait(&_guard);
        if (_stopped)
            return false;
        _waiting.push_back(std::move(item));
        return true;
    }
    // On the worker, last: nothing more comes. What it wrote before is seen by the window's
    // thread once take() has told it finished.
    void finish()
    {
        QMutexLocker locked(&_guard);
        _finished = true;
    }

    // Ends the worker's wait for room and wakes those waiting on stopped().
    void stop()
    {
        QMutexLocker locked(&_guard);
        _stopped = true;
        _stopped.notify_all();
        _room.wakeAll();
    }
    // Whether stop() came; read without the guard (by the worker between its reads).
    const std::atomic<bool>& stopped() const { return _stopped; }

    struct Taken
    {
        std::optional<Item> item;
        // The worker had finished when it was taken (with no item: it is all over).
        bool finished = false;
    };
    // On the window's thread: the first item waiting, if any, making room for the worker.
    Taken take()
    {
        Taken taken;
        QMutexLocker locked(&_guard);
        if (!_waiting.empty()) {
            taken.item = std::move(_waiting.front());
            _waiting.pop_front();
            _room.wakeOne();
        }
        taken.finished = _finished;
        return taken;
    }
    // Whether there is nothing to take until the worker puts more or finishes.
    bool waitsForWorker() const
    {
        QMutexLocker locked(&_guard);
        return _waiting.empty() && !_finished;
    }

private:
    const std::size_t _mostWaiting;
    mutable QMutex _guard;
    // The worker waits here for room among those waiting.
    QWaitCondition _room;
    std::deque<Item> _waiting;
    // Set under the guard, so that the worker cannot miss it between its check and its wait.
    std::atomic<bool> _stopped = false;
    bool _finished = false;
};
