#include "canvas/PastedGraphicsReading.h"

#include "document/LBDocument.h"
#include "platform/core/Error.h"
#include "platform/core/PiecewiseReading.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"
#include "shapes/ShapeClasses.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <utility>

namespace {

const QString kGraphicsListKey = QStringLiteral("GraphicsList");
// How many dictionaries read may wait to be made into graphics.
constexpr std::size_t kMostWaiting = 256;
// How long the window's thread makes graphics before it answers its events again, in
// milliseconds.
constexpr int kTurnMs = 20;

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

bool PastedGraphicsReading::start(platform::Document* document, QWidget* window,
                                  int progressDelayMs, Done done)
{
    _done = std::move(done);
    registerShapeClasses();
    const auto string = [](const char* key) {
        return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
    };
    platform::DocumentController::LongWork reading;
    reading.document = document;
    reading.owner = this;
    reading.window = window;
    reading.progressDelayMs = progressDelayMs;
    reading.title = string("Pasting");
    reading.message = string("Reading the graphics pasted\u2026");
    // The design stays the user's meanwhile: the graphics are placed once all are read.
    reading.holdsDocument = false;
    if (document)
        reading.busy =
            string("Graphics are being pasted into \u201c%1\u201d.").arg(document->displayName());
    const std::shared_ptr<Shared> shared = _shared;
    reading.work = [shared, text = _text, hook = _hook](platform::WorkProgress& progress,
                                                        platform::Error*) {
        qint64 count = 0;
        QString error;
        std::optional<QVariant> read = platform::propertyListFromText(
            text, kGraphicsListKey,
            [&](QVariantMap&& dictionary) -> QVariant {
                if (hook)
                    hook(shared->cancelled);
                QMutexLocker locked(&shared->guard);
                while (!shared->cancelled && shared->waiting.size() >= kMostWaiting)
                    shared->room.wait(&shared->guard);
                if (shared->cancelled)
                    return QVariant();
                shared->waiting.push_back({std::move(dictionary), shared->bytesRead.load()});
                progress.wakeSteps();
                return QVariant::fromValue(PastedElement{count++});
            },
            &error, &shared->bytesRead);
        {
            QMutexLocker locked(&shared->guard);
            shared->read = std::move(read);
            shared->error = error;
            shared->finished = true;
        }
        progress.wakeSteps();
        return true;
    };
    reading.step = [this](platform::WorkProgress& progress) {
        using Step = platform::DocumentController::Step;
        const bool over = makeGraphics();
        progress.setFraction(fraction());
        if (over)
            return Step::Done;
        QMutexLocker locked(&_shared->guard);
        return _shared->waiting.empty() && !_shared->finished ? Step::Wait : Step::More;
    };
    reading.stopping = [shared] {
        QMutexLocker locked(&shared->guard);
        shared->cancelled = true;
        shared->room.wakeAll();
    };
    reading.ended = [this](const platform::Error& error) {
        _running = 0;
        Done told = std::exchange(_done, {});
        if (!told)
            return;
        if (!error.domain.isEmpty() || !error.description.isEmpty())
            told(std::nullopt, QString());
        else
            told(std::exchange(_graphics, std::nullopt), _error);
    };
    _running = platform::DocumentController::sharedDocumentController().run(std::move(reading));
    if (!_running)
        _done = {};
    return _running != 0;
}

double PastedGraphicsReading::fraction() const
{
    return _text.isEmpty() ? 1.0 : std::min(1.0, double(_madeThrough) / double(_text.size()));
}

void PastedGraphicsReading::cancel()
{
    _done = {};
    if (_running)
        platform::DocumentController::sharedDocumentController().stop(_running);
}

bool PastedGraphicsReading::makeGraphics()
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
            if (!finished)
                return false;
            finish();
            return true;
        }
        // Their pictures are prepared by the document once they are placed.
        _made.append(LBGraphic::graphicWithPropertyListRepresentation(
            next->dictionary, PictureReading::LeftToTheDocument));
        _madeThrough = next->readThrough;
        if (turn.elapsed() >= kTurnMs)
            return false;
    }
}

void PastedGraphicsReading::finish()
{
    _madeThrough = _text.size();
    const std::optional<QVariant> read = std::exchange(_shared->read, std::nullopt);
    if (!read) {
        _error = QStringLiteral("The graphics list is not a property list: %1").arg(_shared->error);
        return;
    }
    if (read->typeId() != QMetaType::QVariantMap) {
        _error = QStringLiteral("The graphics list is not a dictionary.");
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
    _graphics = flat;
}
