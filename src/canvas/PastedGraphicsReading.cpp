#include "canvas/PastedGraphicsReading.h"

#include "canvas/LBGraphicView.h"
#include "canvas/WorkerHandOver.h"
#include "document/LBDocument.h"
#include "graphics/GraphicDictionary.h"
#include "platform/core/Error.h"
#include "platform/core/PiecewiseReading.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"
#include "shapes/ShapeClasses.h"

#include <QElapsedTimer>

#include <utility>

namespace {

const QString kGraphicsListKey = QStringLiteral("GraphicsList");
// How many graphics' entries read may wait to be made into graphics.
constexpr std::size_t kMostWaiting = 256;
// How long the window's thread makes graphics before it answers its events again, in
// milliseconds.
constexpr int kTurnMs = 4;

// What stands in the read text's value where an element was: its number among them.
struct PastedElement
{
    qint64 number = 0;
};

QString dialogString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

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

// What the worker and the steps share.
struct PastedGraphicsReading::Shared
{
    struct Waiting
    {
        platform::PropertyListEntries entries;
        qint64 readThrough = 0;
    };

    // Set on the window's thread, before the worker starts: the text at hand, or the
    // exchange that asks for it and the MIME types read as graphics.
    QByteArray text;
    std::unique_ptr<platform::ClipboardExchange> exchange;
    QStringList graphicsTypes;

    // Its stop is read by the worker's hook and the exchange.
    WorkerHandOver<Waiting> handOver{kMostWaiting};
    // What the exchange learnt, once it has (nothing more is read unless it gave graphics).
    std::atomic<bool> asked = false;
    // Written by the worker before it finishes, read once it has: the text's value, each
    // element's place holding its number; nothing for text that is no property list, with
    // the reason.
    std::optional<QVariant> read;
    QString error;
    std::atomic<qint64> textBytes = 0;
    std::atomic<qint64> bytesRead = 0;
};

PastedGraphicsReading::PastedGraphicsReading(QByteArray text, WorkerHook hook, QObject* parent)
    : QObject(parent), _hook(std::move(hook)), _shared(std::make_shared<Shared>())
{
    _shared->textBytes = text.size();
    _shared->text = std::move(text);
}

PastedGraphicsReading::PastedGraphicsReading(std::unique_ptr<platform::ClipboardExchange> exchange,
                                             QStringList graphicsTypes, WorkerHook hook,
                                             QObject* parent)
    : QObject(parent), _hook(std::move(hook)), _shared(std::make_shared<Shared>())
{
    _shared->exchange = std::move(exchange);
    _shared->graphicsTypes = std::move(graphicsTypes);
}

PastedGraphicsReading::~PastedGraphicsReading()
{
    cancel();
}

bool PastedGraphicsReading::start(platform::Document* document, QWidget* window,
                                  int progressDelayMs, Done done)
{
    _done = std::move(done);
    registerShapeClasses();
    platform::DocumentController::LongWork reading;
    reading.document = document;
    reading.owner = this;
    reading.window = window;
    reading.progressDelayMs = progressDelayMs;
    reading.title = dialogString("Pasting");
    reading.message = _shared->exchange ? dialogString("Waiting for the program that copied\u2026")
                                        : dialogString("Reading the graphics pasted\u2026");
    // The design stays the user's meanwhile: the graphics are placed once all are read.
    reading.holdsDocument = false;
    if (document)
        reading.busy = dialogString("Graphics are being pasted into \u201c%1\u201d.")
                           .arg(document->displayName());
    const std::shared_ptr<Shared> shared = _shared;
    reading.work = [shared, hook = _hook](platform::WorkProgress& progress, platform::Error*) {
        const auto finished = [&] {
            shared->handOver.finish();
            progress.wakeSteps();
            return true;
        };
        QByteArray text = std::exchange(shared->text, QByteArray());
        if (shared->exchange) {
            platform::ClipboardExchange& exchange = *shared->exchange;
            exchange.ask(shared->handOver.stopped());
            const bool graphics = exchange.answer == platform::ClipboardOwner::Answer::Given
                                  && shared->graphicsTypes.contains(exchange.mimeType);
            shared->asked = true;
            if (!graphics || shared->handOver.stopped())
                return finished();
            text = std::exchange(exchange.data, QByteArray());
            shared->textBytes = text.size();
            progress.wakeSteps();
        }
        qint64 count = 0;
        QString error;
        std::optional<QVariant> read = platform::propertyListFromText(
            text, kGraphicsListKey,
            [&](const platform::PropertyListEntries& entries) -> QVariant {
                if (hook)
                    hook(shared->handOver.stopped());
                if (!shared->handOver.put({entries, shared->bytesRead.load()}))
                    return QVariant();
                progress.wakeSteps();
                return QVariant::fromValue(PastedElement{count++});
            },
            &error, &shared->bytesRead);
        shared->read = std::move(read);
        shared->error = error;
        return finished();
    };
    reading.step = [this](platform::WorkProgress& progress) {
        using Step = platform::DocumentController::Step;
        const bool over = makeGraphics();
        progress.setFraction(fraction());
        if (over)
            return Step::Done;
        return _shared->handOver.waitsForWorker() ? Step::Wait : Step::More;
    };
    reading.stopping = [shared] { shared->handOver.stop(); };
    reading.ended = [this](const platform::Error& error) {
        _running = 0;
        Done told = std::exchange(_done, {});
        if (!told)
            return;
        if (!error.domain.isEmpty() || !error.description.isEmpty()) {
            Read cancelled;
            cancelled.cancelled = true;
            told(std::move(cancelled));
            return;
        }
        told(std::exchange(_read, Read()));
    };
    _running = platform::DocumentController::sharedDocumentController().run(std::move(reading));
    if (!_running)
        _done = {};
    return _running != 0;
}

double PastedGraphicsReading::fraction() const
{
    const qint64 bytes = _shared->textBytes.load();
    return bytes <= 0 ? 0.0 : std::min(1.0, double(_madeThrough) / double(bytes));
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
        const bool asked = _shared->asked;
        auto [next, finished] = _shared->handOver.take();
        // Once the program that copied has handed graphics over, the progress says so.
        if (asked && !_toldReadingGraphics && _shared->textBytes > 0) {
            _toldReadingGraphics = true;
            platform::DocumentController::sharedDocumentController().setMessage(
                _running, dialogString("Reading the graphics pasted\u2026"));
        }
        if (!next) {
            if (!finished)
                return false;
            finish();
            return true;
        }
        // Their pictures are prepared by the document once they are placed.
        _made.append(LBGraphic::graphicWithPropertyListRepresentation(
            GraphicDictionary(next->entries), PictureReading::LeftToTheDocument));
        _madeThrough = next->readThrough;
        if (turn.elapsed() >= kTurnMs)
            return false;
    }
}

void PastedGraphicsReading::finish()
{
    _madeThrough = _shared->textBytes;
    if (const platform::ClipboardExchange* exchange = _shared->exchange.get()) {
        _read.answer = exchange->answer;
        if (exchange->answer != platform::ClipboardOwner::Answer::Given
            || !_shared->graphicsTypes.contains(exchange->mimeType)) {
            _read.mimeType = exchange->mimeType;
            _read.data = exchange->data;
            return;
        }
    }
    const std::optional<QVariant> read = std::exchange(_shared->read, std::nullopt);
    if (!read) {
        _read.error =
            QStringLiteral("The graphics list is not a property list: %1").arg(_shared->error);
        return;
    }
    if (read->typeId() != QMetaType::QVariantMap) {
        _read.error = QStringLiteral("The graphics list is not a dictionary.");
        return;
    }
    QVariantMap dictionary = read->toMap();
    if (const auto list = dictionary.find(kGraphicsListKey); list != dictionary.end())
        *list = withGraphics(*list, std::exchange(_made, {}));
    const LBDocument::GraphicsList graphics =
        LBDocument::graphicsFromDocumentDictionary(dictionary, PictureReading::LeftToTheDocument);
    _read.graphics = LBGraphicView::graphicsToPlace(graphics, &_read.error, &_read.leftOut);
}
