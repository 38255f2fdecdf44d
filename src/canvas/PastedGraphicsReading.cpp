#include "canvas/PastedGraphicsReading.h"

#include "document/LBDocument.h"
#include "platform/core/PiecewiseReading.h"
#include "shapes/ShapeClasses.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <utility>

namespace {

const QString kGraphicsListKey = QStringLiteral("GraphicsList");
// How many dictionaries read may wait to be made into graphics.
constexpr std::size_t kMostWaiting = 256;
// How long the window's thread makes graphics before it answers its events again, and how
// soon it looks again while the worker has nothing for it, in milliseconds.
constexpr int kTurnMs = 20;
constexpr int kIdleMs = 10;

// What stands in the read text's value where an element was: its number among them.
struct PastedElement
{
    qint64 number = 0;
};

} // namespace

Q_DECLARE_METATYPE(PastedElement)

namespace {

// The value with each element's number replaced by the graphic made of it.
QVariant withGraphics(const QVariant& value, const QList<LBGraphicPtr>& made)
{
    if (value.metaType() == QMetaType::fromType<PastedElement>())
        return QVariant::fromValue(made.value(value.value<PastedElement>().number));
    if (value.typeId() != QMetaType::QVariantList)
        return value;
    QVariantList list = value.toList();
    for (QVariant& entry : list)
        entry = withGraphics(entry, made);
    return list;
}

} // namespace

struct PastedGraphicsReading::Shared
{
    struct Waiting
    {
        QVariantMap dictionary;
        qint64 readThrough = 0;
    };

    QMutex guard;
    // The worker waits here for room among those waiting.
    QWaitCondition room;
    std::deque<Waiting> waiting;
    // Set under the guard; read by the worker's hook without it.
    std::atomic<bool> cancelled = false;
    bool finished = false;
    // The text's value, each element's place holding its number; nothing for text that is
    // no property list, with the reason.
    std::optional<QVariant> read;
    QString error;
    std::atomic<qint64> bytesRead = 0;
};

PastedGraphicsReading::PastedGraphicsReading(QByteArray text, WorkerHook hook, QObject* parent)
    : QObject(parent),
      _text(std::move(text)),
      _hook(std::move(hook)),
      _shared(std::make_shared<Shared>())
{}

PastedGraphicsReading::~PastedGraphicsReading()
{
    cancel();
}

void PastedGraphicsReading::start(Done done)
{
    _done = std::move(done);
    registerShapeClasses();
    const std::shared_ptr<Shared> shared = _shared;
    const QByteArray text = _text;
    _thread.reset(QThread::create([shared, text, hook = _hook] {
        qint64 count = 0;
        QString error;
        std::optional<QVariant> read = platform::propertyListFromText(
            text, kGraphicsListKey,
            [&shared, &count, &hook](QVariantMap&& dictionary) -> QVariant {
                if (hook)
                    hook(shared->cancelled);
                QMutexLocker locked(&shared->guard);
                while (!shared->cancelled && shared->waiting.size() >= kMostWaiting)
                    shared->room.wait(&shared->guard);
                if (shared->cancelled)
                    return QVariant();
                shared->waiting.push_back({std::move(dictionary), shared->bytesRead.load()});
                return QVariant::fromValue(PastedElement{count++});
            },
            &error, &shared->bytesRead);
        QMutexLocker locked(&shared->guard);
        shared->read = std::move(read);
        shared->error = error;
        shared->finished = true;
    }));
    _thread->start();
    _turns = new QTimer(this);
    connect(_turns, &QTimer::timeout, this, &PastedGraphicsReading::makeGraphics);
    _turns->start(0);
}

double PastedGraphicsReading::fraction() const
{
    return _text.isEmpty() ? 1.0 : std::min(1.0, double(_madeThrough) / double(_text.size()));
}

void PastedGraphicsReading::cancel()
{
    if (_turns)
        _turns->stop();
    {
        QMutexLocker locked(&_shared->guard);
        _shared->cancelled = true;
        _shared->room.wakeAll();
    }
    if (_thread) {
        _thread->wait();
        _thread.reset();
    }
    _done = {};
}

void PastedGraphicsReading::makeGraphics()
{
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        std::optional<Shared::Waiting> next;
        bool finished = false;
        {
            QMutexLocker locked(&_shared->guard);
            if (!_shared->waiting.empty()) {
                next = std::move(_shared->waiting.front());
                _shared->waiting.pop_front();
                _shared->room.wakeOne();
            }
            finished = _shared->finished;
        }
        if (!next) {
            if (finished)
                finish();
            else
                _turns->setInterval(kIdleMs);
            return;
        }
        _turns->setInterval(0);
        // Their pictures are prepared by the document once they are placed.
        _made.append(LBGraphic::graphicWithPropertyListRepresentation(
            next->dictionary, PictureReading::LeftToTheDocument));
        _madeThrough = next->readThrough;
        if (turn.elapsed() >= kTurnMs)
            return;
    }
}

void PastedGraphicsReading::finish()
{
    _turns->stop();
    _thread->wait();
    _thread.reset();
    _madeThrough = _text.size();
    Done done = std::exchange(_done, {});
    const std::optional<QVariant> read = std::exchange(_shared->read, std::nullopt);
    if (!read) {
        done(std::nullopt,
             QStringLiteral("The graphics list is not a property list: %1").arg(_shared->error));
        return;
    }
    if (read->typeId() != QMetaType::QVariantMap) {
        done(std::nullopt, QStringLiteral("The graphics list is not a dictionary."));
        return;
    }
    QVariantMap dictionary = read->toMap();
    if (const auto list = dictionary.find(kGraphicsListKey); list != dictionary.end())
        *list = withGraphics(*list, std::exchange(_made, {}));
    const LBDocument::GraphicsList graphics =
        LBDocument::graphicsFromDocumentDictionary(dictionary, PictureReading::LeftToTheDocument);
    QList<LBGraphicPtr> flat = graphics.graphics;
    if (graphics.isPages && !graphics.pages.isEmpty()) {
        for (const LBDocument::Layer& layer : graphics.pages.first())
            flat.append(layer);
    }
    done(flat, QString());
}
