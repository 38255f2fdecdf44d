#include "platform/drawing/PicturePreparation.h"

#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QWidget>

#include <atomic>

namespace platform {

struct PicturePreparation::Queue
{
    QMutex guard;
    QList<QByteArray> waiting;
    // Set when the operation is told to stop: the child or gs under way stops.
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

void PicturePreparation::showAsOperationOf(Document* document, QWidget* window,
                                           const QString& title, std::function<void()> cancelled)
{
    _document = document;
    _window = window;
    _title = title;
    _cancelled = std::move(cancelled);
}

void PicturePreparation::setMessage(const QString& message)
{
    _message = message;
    if (_running)
        DocumentController::sharedDocumentController().setMessage(_running, message);
}

void PicturePreparation::prepare(const QByteArray& data)
{
    {
        QMutexLocker locked(&_queue->guard);
        _queue->waiting.append(data);
    }
    // (The operation under way takes it, or the next once it has ended.)
    if (!_running)
        startWork();
}

void PicturePreparation::startWork()
{
    DocumentController::LongWork preparing;
    preparing.owner = this;
    preparing.shown = !_title.isEmpty();
    if (preparing.shown) {
        preparing.document = _document;
        preparing.window = _window;
        preparing.title = _title;
        preparing.message = _message;
        preparing.indeterminate = true;
        // The pictures are placed once prepared; the design stays the user's meanwhile.
        preparing.holdsDocument = false;
    }
    const std::shared_ptr<Queue> queue = _queue;
    preparing.work = [queue](WorkProgress&, Error*) {
        for (;;) {
            QByteArray next;
            {
                QMutexLocker locked(&queue->guard);
                if (queue->waiting.isEmpty() || queue->cancelled)
                    break;
                next = queue->waiting.takeFirst();
            }
            Image::prepare(next, &queue->cancelled);
        }
        return true;
    };
    preparing.stopping = [queue] { queue->cancelled = true; };
    preparing.ended = [this](const Error& error) {
        _running = 0;
        if (error.domain == CancelledErrorDomain) {
            {
                QMutexLocker locked(&_queue->guard);
                _queue->waiting.clear();
                _queue->cancelled = false;
            }
            if (_cancelled)
                _cancelled();
            return;
        }
        // Data given while the worker was ending waits for a worker of its own.
        if (isPreparing())
            startWork();
        else if (_finished)
            _finished();
    };
    _running = DocumentController::sharedDocumentController().run(std::move(preparing));
    // (Another operation the user waits for runs for the document, and the user was told:
    // what waits is dropped, as a Cancel drops it.)
    if (!_running) {
        {
            QMutexLocker locked(&_queue->guard);
            _queue->waiting.clear();
        }
        if (_cancelled)
            _cancelled();
    }
}

bool PicturePreparation::isPreparing() const
{
    QMutexLocker locked(&_queue->guard);
    return _running || !_queue->waiting.isEmpty();
}

void PicturePreparation::cancel()
{
    {
        QMutexLocker locked(&_queue->guard);
        _queue->waiting.clear();
    }
    // Stopped without a word: whoever cancels knows.
    const std::function<void()> cancelled = std::exchange(_cancelled, {});
    if (_running)
        DocumentController::sharedDocumentController().stop(_running);
    _cancelled = cancelled;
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

} // namespace platform
