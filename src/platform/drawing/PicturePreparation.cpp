#include "platform/drawing/PicturePreparation.h"

#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/drawing/Image.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace platform {

struct PicturePreparation::Queue
{
    QMutex guard;
    QList<QByteArray> waiting;
    bool working = false; // a worker takes from the list
    std::atomic<bool> cancelled = false;
};

PicturePreparation::PicturePreparation(QObject* parent)
    : QObject(parent), _queue(std::make_shared<Queue>())
{
    if (!parent && QCoreApplication::instance()
        && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

PicturePreparation::~PicturePreparation()
{
    cancel();
}

void PicturePreparation::prepare(const QByteArray& data)
{
    QMutexLocker locked(&_queue->guard);
    _queue->waiting.append(data);
    if (_queue->working)
        return;
    _queue->working = true;
    locked.unlock();
    // The worker before has taken its last data and is ending, if there was one.
    if (_thread)
        _thread->wait();
    _thread.reset(QThread::create([this] { work(); }));
    _thread->start();
}

bool PicturePreparation::isPreparing() const
{
    QMutexLocker locked(&_queue->guard);
    return _queue->working || !_queue->waiting.isEmpty();
}

void PicturePreparation::cancel()
{
    {
        QMutexLocker locked(&_queue->guard);
        _queue->waiting.clear();
        _queue->cancelled = true;
    }
    if (_thread)
        _thread->wait();
    _thread.reset();
    QMutexLocker locked(&_queue->guard);
    _queue->working = false;
    _queue->cancelled = false;
}

void PicturePreparation::work()
{
    for (;;) {
        QByteArray next;
        {
            QMutexLocker locked(&_queue->guard);
            if (_queue->waiting.isEmpty() || _queue->cancelled) {
                _queue->working = false;
                break;
            }
            next = _queue->waiting.takeFirst();
        }
        Image::prepare(next, &_queue->cancelled);
    }
    if (!_queue->cancelled)
        QMetaObject::invokeMethod(
            this, [this] { worked(); }, Qt::QueuedConnection);
}

bool fileNeedsPreparation(const QString& path, QByteArray* data)
{
    QFile file;
    if (!openOutsideFile(file, path, FileBound::Picture))
        return false;
    const QByteArray head = file.peek(4);
    if (!head.startsWith("%PDF") && !head.startsWith("%!PS") && head != "\xc5\xd0\xd3\xc6")
        return false;
    std::optional<QByteArray> bytes =
        readOutsideFile(file, shownFileName(path), FileBound::Picture);
    if (!bytes || !Image::needsPreparation(*bytes))
        return false;
    if (data)
        *data = std::move(*bytes);
    return true;
}

void PicturePreparation::worked()
{
    // More data may have come since, with a worker of its own that tells in its turn.
    if (!isPreparing() && _finished)
        _finished();
}

} // namespace platform
