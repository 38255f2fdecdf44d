#pragma once

// A file that does not answer, as one in a network folder whose server hangs: a pipe with no
// writer yet, which a reader's open waits for in the system until a writer comes, and which
// nothing in the program can interrupt.

#include "WaitFor.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Should the program wait for it anyway, a writer comes at the generous deadline, so that a
// test of it fails rather than hangs.
class HungFolder
{
public:
    explicit HungFolder(const QString& name = QStringLiteral("hung"))
        : _path(_folder.filePath(name).toLocal8Bit())
    {
        _made = ::mkfifo(_path.constData(), 0600) == 0;
        _lastResort = std::thread([this] {
            std::unique_lock lock(_mutex);
            if (!_answered.wait_for(lock, std::chrono::milliseconds(generousDeadlineMs),
                                    [this] { return _answers; }))
                answerLocked();
        });
    }
    ~HungFolder()
    {
        answer();
        _lastResort.join();
    }
    bool made() const { return _made; }
    QString path() const { return QString::fromLocal8Bit(_path); }

    // What reads the file on a worker: true once the folder answered. It holds nothing of
    // this object, which a worker left waiting in it may outlive.
    std::function<bool()> reader() const
    {
        return [path = _path, inCall = _inCall] {
            *inCall = true;
            const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            *inCall = false;
            if (file < 0)
                return false;
            ::close(file);
            return true;
        };
    }
    // Whether a reader waits in the file.
    bool inCall() const { return *_inCall; }

    // The folder answers: whoever waits in the call gets the end of the file.
    void answer()
    {
        const std::lock_guard lock(_mutex);
        answerLocked();
    }

private:
    void answerLocked()
    {
        if (_answers)
            return;
        _answers = true;
        // (No reader waiting: nothing to answer.)
        const int file = ::open(_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (file >= 0)
            ::close(file);
        _answered.notify_all();
    }

    QTemporaryDir _folder;
    QByteArray _path;
    bool _made = false;
    std::shared_ptr<std::atomic<bool>> _inCall = std::make_shared<std::atomic<bool>>(false);
    std::mutex _mutex;
    std::condition_variable _answered;
    bool _answers = false;
    std::thread _lastResort;
};
